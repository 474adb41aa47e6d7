// A long table drawn a window at a time: only the rows in and near the scrolled view are in the page;
// the rows above and below them stand as one empty row each, of their height, so that the scroll bar
// spans the whole list. The header stays in view while the body scrolls.
import { createVirtualizer } from "@tanstack/solid-virtual";
import { For, Show, type JSX } from "solid-js";
import styles from "./WindowedTable.module.css";

/** A row is an object, so that the row at a place is there exactly when it is truthy. */
export interface WindowedTableProps<Row extends object> {
  rows: readonly Row[];
  /** The header row. */
  head: JSX.Element;
  /** One row's cells, drawn again when the row at its place changes. */
  cells: (row: Row) => JSX.Element;
  /** The table's own class, each drawn row's (by its row), and the title of every row. */
  class?: string;
  rowClass?: (row: Row) => string | undefined;
  rowTitle?: string;
  /** A click on a drawn row. */
  onRowClick?: (row: Row) => void;
}

/** A row's height until it is laid out; one that lays out to nothing (not shown) keeps it. */
export const ROW_ESTIMATE = 41;
/** Rows drawn beyond each edge of the view, so that a quick scroll finds them drawn. */
const OVERSCAN = 10;

export default function WindowedTable<Row extends object>(props: WindowedTableProps<Row>) {
  let scroller: HTMLDivElement | undefined;
  const view = createVirtualizer({
    get count() {
      return props.rows.length;
    },
    getScrollElement: () => scroller ?? null,
    estimateSize: () => ROW_ESTIMATE,
    overscan: OVERSCAN,
    measureElement: (row) => row.getBoundingClientRect().height || ROW_ESTIMATE,
  });
  const drawn = () => view.getVirtualItems();
  const above = () => drawn()[0]?.start ?? 0;
  const below = () => view.getTotalSize() - (drawn().at(-1)?.end ?? 0);
  const spacer = (height: () => number) => <tr class={styles.spacer} aria-hidden="true" style={{ height: `${height()}px` }} />;

  return (
    <div ref={scroller} class={styles.scroller} data-windowed-table>
      <table class={props.class}>
        <thead class={styles.head}>{props.head}</thead>
        <tbody>
          <Show when={above() > 0}>{spacer(above)}</Show>
          <For each={drawn()}>
            {(item) => (
              <Show when={props.rows[item.index]} keyed>
                {(row) => (
                  <tr
                    class={props.rowClass?.(row)}
                    title={props.rowTitle}
                    data-index={item.index}
                    ref={(element) => queueMicrotask(() => view.measureElement(element))}
                    onClick={() => props.onRowClick?.(row)}
                  >
                    {props.cells(row)}
                  </tr>
                )}
              </Show>
            )}
          </For>
          <Show when={below() > 0}>{spacer(below)}</Show>
        </tbody>
      </table>
    </div>
  );
}
