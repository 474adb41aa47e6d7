// A pivot drawn as a table: one row per key with a cell per size, shaded by its share of the
// largest cell, and a footer of totals.
import { For, Show } from "solid-js";
import { formatCount } from "../../../shared/format";
import { cellShade, type SizePivot } from "./sizePivot";
import styles from "../DashboardTabs.module.css";

export default function StockSizeMatrix(props: { pivot: SizePivot; rowHeader: string; subHeader?: string; subValue?: (key: string) => string | null }) {
  return (
    <table class={styles.table}>
      <thead>
        <tr>
          <th>{props.rowHeader}</th>
          <Show when={props.subHeader}>
            <th>{props.subHeader}</th>
          </Show>
          <For each={props.pivot.sizes}>{(size) => <th>{size}</th>}</For>
          <th>Итого</th>
        </tr>
      </thead>
      <tbody>
        <For each={props.pivot.rows}>
          {(row) => (
            <tr>
              <td class={styles.textCell} title={row.label}>
                {row.label}
              </td>
              <Show when={props.subHeader}>
                <td>{props.subValue?.(row.key) || "—"}</td>
              </Show>
              <For each={props.pivot.sizes}>
                {(size) => {
                  const units = row.units[size] ?? 0;
                  return <td style={units > 0 ? { background: cellShade(units, props.pivot.largest) } : undefined}>{units > 0 ? formatCount(units) : "·"}</td>;
                }}
              </For>
              <td>
                <b>{formatCount(row.total)}</b>
              </td>
            </tr>
          )}
        </For>
      </tbody>
      <tfoot>
        <tr>
          <td>Итого</td>
          <Show when={props.subHeader}>
            <td />
          </Show>
          <For each={props.pivot.sizes}>{(size) => <td>{formatCount(props.pivot.sizeTotals[size])}</td>}</For>
          <td>
            <b>{formatCount(props.pivot.grandTotal)}</b>
          </td>
        </tr>
      </tfoot>
    </table>
  );
}
