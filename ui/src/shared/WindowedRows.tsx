// The body rows of a long table read by position, drawn a window at a time over the npm package
// @tanstack/solid-virtual: only the rows that its scrolled box shows and a few on either side,
// between two spacer rows that keep the room of the others. Every row is `WINDOWED_ROW_HEIGHT`
// pixels tall (the `windowed` style of shared/table.module.css fixes it). A row is drawn from its
// position; the owner is told of each window drawn, so that it can read the rows it does not hold yet.
import { createVirtualizer } from "@tanstack/solid-virtual";
import { createEffect, createSignal, For, onMount, Show, type JSX } from "solid-js";

// The height of a body row of a windowed table.
export const WINDOWED_ROW_HEIGHT = 36;
// Rows drawn beyond each edge of the view, so that a quick scroll finds them drawn.
const OVERSCAN = 10;

export interface WindowedRowsProps {
  count: number;
  scroller: HTMLElement | undefined; // the box that scrolls the table
  columns: number;
  onWindow?: (first: number, last: number) => void;
  children: (position: number) => JSX.Element;
}

function Spacer(props: { height: number; columns: number }) {
  return (
    <Show when={props.height > 0}>
      <tr aria-hidden="true" style={{ height: `${props.height}px` }}>
        <td colSpan={props.columns} style={{ padding: "0", border: "none" }} />
      </tr>
    </Show>
  );
}

export default function WindowedRows(props: WindowedRowsProps) {
  // The box is watched once the rows are in the document: watched before, it measures nothing.
  const [mounted, setMounted] = createSignal(false);
  onMount(() => setMounted(true));
  const view = createVirtualizer({
    get count() {
      return props.count;
    },
    getScrollElement: () => (mounted() ? (props.scroller ?? null) : null),
    estimateSize: () => WINDOWED_ROW_HEIGHT,
    overscan: OVERSCAN,
  });
  const drawn = () => view.getVirtualItems();
  const above = () => drawn()[0]?.start ?? 0;
  const below = () => view.getTotalSize() - (drawn().at(-1)?.end ?? 0);
  createEffect(() => {
    const items = drawn();
    props.onWindow?.(items[0]?.index ?? 0, (items.at(-1)?.index ?? -1) + 1);
  });
  return (
    <>
      <Spacer height={above()} columns={props.columns} />
      <For each={drawn()}>{(item) => props.children(item.index)}</For>
      <Spacer height={below()} columns={props.columns} />
    </>
  );
}
