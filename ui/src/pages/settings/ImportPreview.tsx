// The preview of a file's rows before they are imported, shared by the cost-price and plan tabs: the
// tab's heading, the first rows under the tab's columns, a last row for the rows not shown, and the
// buttons that import every row or drop the file. The tab says its own words for what differs.
import { For, Show, type JSX } from "solid-js";
import { countRu } from "../../shared/plural";
import styles from "./SettingsPage.module.css";

/** How many rows the preview shows. */
const PREVIEW_ROWS = 10;

export interface PreviewColumn<Row> {
  header: string;
  cell: (row: Row) => JSX.Element;
}

export default function ImportPreview<Row>(props: {
  rows: Row[];
  columns: PreviewColumn<Row>[];
  /** The lines above the table. */
  heading: JSX.Element;
  /** The last row's text for `count` rows not shown. */
  notShown: (count: number) => string;
  cancelLabel: string;
  onImport: () => void;
  onCancel: () => void;
}) {
  return (
    <div class={styles.infoBox}>
      {props.heading}
      <table class={styles.table}>
        <thead>
          <tr>
            <For each={props.columns}>{(column) => <th>{column.header}</th>}</For>
          </tr>
        </thead>
        <tbody>
          <For each={props.rows.slice(0, PREVIEW_ROWS)}>
            {(row) => (
              <tr>
                <For each={props.columns}>{(column) => <td>{column.cell(row)}</td>}</For>
              </tr>
            )}
          </For>
          <Show when={props.rows.length > PREVIEW_ROWS}>
            <tr>
              <td colSpan={props.columns.length}>{props.notShown(props.rows.length - PREVIEW_ROWS)}</td>
            </tr>
          </Show>
        </tbody>
      </table>
      <div class={styles.actions}>
        <button type="button" class={styles.btnPrimary} onClick={() => props.onImport()}>
          Импортировать {countRu(props.rows.length, "запись", "записи", "записей")}
        </button>
        <button type="button" class={styles.btnSecondary} onClick={() => props.onCancel()}>
          {props.cancelLabel}
        </button>
      </div>
    </div>
  );
}
