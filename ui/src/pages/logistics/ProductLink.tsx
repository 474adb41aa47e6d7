// A SKU number that opens the product's page on the marketplace, and the two table cells of a
// SKU: its link and its name (the full name as the title).
import { openProductPage } from "./format";
import styles from "./logistics.module.css";

export function ProductLink(props: { nmId: number; label?: string }) {
  return (
    <button type="button" class={styles.link} title="Открыть карточку на WB" onClick={() => void openProductPage(props.nmId)}>
      {props.label ?? props.nmId}
    </button>
  );
}

export function SkuCells(props: { nmId: number; name: string | null }) {
  return (
    <>
      <td>
        <ProductLink nmId={props.nmId} />
      </td>
      <td title={props.name ?? ""}>{props.name || "—"}</td>
    </>
  );
}
