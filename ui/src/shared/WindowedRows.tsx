// The body rows of a long table, drawn a window at a time: only the rows that its scrolled box
// shows, between two spacer rows that keep the room of the others. Every row must be `rowHeight`
// pixels tall (the table's style fixes it). A row is drawn from its position; the owner is told of
// each window drawn, so that it can read the rows it does not hold yet.
import { createEffect, createMemo, createSignal, For, onCleanup, Show, type JSX } from "solid-js";
import { rowWindow } from "./rowWindow";

export interface WindowedRowsProps {
  count: number;
  scroller: HTMLElement | undefined; // the box that scrolls the table
  rowHeight: number;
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
  const [scrollTop, setScrollTop] = createSignal(0);
  const [viewHeight, setViewHeight] = createSignal(0);
  createEffect(() => {
    const box = props.scroller;
    if (!box) return;
    const measure = () => {
      setScrollTop(box.scrollTop);
      setViewHeight(box.clientHeight);
    };
    measure();
    box.addEventListener("scroll", measure, { passive: true });
    const observer = typeof ResizeObserver === "undefined" ? undefined : new ResizeObserver(measure);
    observer?.observe(box);
    onCleanup(() => {
      box.removeEventListener("scroll", measure);
      observer?.disconnect();
    });
  });
  const window = createMemo(() => rowWindow(props.count, props.rowHeight, scrollTop(), viewHeight()));
  const positions = createMemo(() => Array.from({ length: window().last - window().first }, (_, at) => window().first + at));
  createEffect(() => props.onWindow?.(window().first, window().last));
  return (
    <>
      <Spacer height={window().padTop} columns={props.columns} />
      <For each={positions()}>{(position) => props.children(position)}</For>
      <Spacer height={window().padBottom} columns={props.columns} />
    </>
  );
}
