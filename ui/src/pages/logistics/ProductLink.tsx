// A SKU number that opens the product's page on the marketplace.
import { openProductPage } from "./format";
import styles from "./logistics.module.css";

export function ProductLink(props: { nmId: number; label?: string }) {
  return (
    <button type="button" class={styles.link} title="Открыть карточку на WB" onClick={() => void openProductPage(props.nmId)}>
      {props.label ?? props.nmId}
    </button>
  );
}
