// Draws one record table from its model: the notice above it, the header, a clickable line per
// row, or the table's empty text (its all-clear only for a period whose every day was loaded). Values from records stay text nodes.
import { For, Match, Show, Switch, type Component } from "solid-js";
import type { DetailRecord } from "../detail";
import Spans from "../Spans";
import { emptyTableText, type Coverage } from "../summary";
import type { Cell, CellStyle, TableModel } from "./model";
import styles from "./RecordTable.module.css";

export interface RecordTableProps<Row> {
  rows: Row[];
  onRowClick: (detail: DetailRecord) => void;
  /** How much of the period the rows stand for; the table's own empty text needs all of it. */
  coverage: Coverage;
}

const CELL_CLASSES: Partial<Record<CellStyle, string>> = {
  number: styles.colNum,
  article: styles.mono,
  charge: `${styles.colNum} ${styles.danger}`,
};

const BADGE_CLASSES: Partial<Record<CellStyle, string>> = {
  statusOk: styles.statusBadgeOk,
  statusCancelled: styles.statusBadgeCancelled,
  statusUnknown: styles.statusBadgeUnknown,
  statusDanger: styles.statusBadgeDanger,
  statusWarn: styles.statusBadgeWarn,
};

function TableCell(props: { cell: Cell }) {
  const cell = props.cell;
  if ("swapOld" in cell) {
    return (
      <td>
        <span class={styles.swapPair}>
          <span class={styles.swapOld}>{cell.swapOld}</span>
          {" → "}
          <span class={styles.swapNew}>{cell.swapNew}</span>
        </span>
      </td>
    );
  }
  const badge = cell.style && BADGE_CLASSES[cell.style];
  return (
    <td class={cell.style && CELL_CLASSES[cell.style]}>
      {badge ? <span class={badge}>{cell.text}</span> : cell.text}
    </td>
  );
}

export function RecordTable(props: { model: TableModel; onRowClick: (detail: DetailRecord) => void; coverage: Coverage }) {
  return (
    <>
      <Show when={props.model.notice}>
        {(notice) => (
          <div class={styles.infoBanner}>
            <Spans spans={notice()} />
          </div>
        )}
      </Show>
      <Switch>
        <Match when={props.model.rows.length === 0}>
          <div class={styles.emptyTable}>{emptyTableText(props.model.emptyText, props.coverage)}</div>
        </Match>
        <Match when={props.model.rows.length > 0}>
          <table class={styles.dataTable}>
            <thead>
              <tr>
                <For each={props.model.headers}>{(header) => <th class={header.numeric ? styles.colNum : undefined}>{header.label}</th>}</For>
              </tr>
            </thead>
            <tbody>
              <For each={props.model.rows}>
                {(row) => (
                  <tr class={styles.dataRow} onClick={() => props.onRowClick(row.detail())}>
                    <For each={row.cells}>{(cell) => <TableCell cell={cell} />}</For>
                  </tr>
                )}
              </For>
            </tbody>
          </table>
        </Match>
      </Switch>
    </>
  );
}

/** A table component for one kind of record list, drawn through its model builder. */
export function recordTable<Row>(model: (rows: Row[]) => TableModel): Component<RecordTableProps<Row>> {
  return (props) => <RecordTable model={model(props.rows)} onRowClick={props.onRowClick} coverage={props.coverage} />;
}
