// Which rows of a long table a scrolled box draws: those in sight and a few on either side, with
// the room of the rows above and below them left as two spacers, so that the scroll bar is the
// whole table's.

export interface RowWindow {
  first: number; // the first row drawn
  last: number; // one past the last row drawn
  padTop: number; // the room of the rows above, in pixels
  padBottom: number; // the room of the rows below
}

// The height of a body row of a windowed table (`windowed` in shared/table.module.css).
export const WINDOWED_ROW_HEIGHT = 36;

// A box not laid out yet (a hidden tab, or a test without layout) draws as many rows as this
// height would show.
const UNMEASURED_HEIGHT = 800;

/** The window of `count` rows, each `rowHeight` tall, in a box `viewHeight` tall scrolled to `scrollTop`. */
export function rowWindow(count: number, rowHeight: number, scrollTop: number, viewHeight: number, overscan = 10): RowWindow {
  const height = viewHeight > 0 ? viewHeight : UNMEASURED_HEIGHT;
  const top = Math.max(0, Math.floor(scrollTop / rowHeight));
  const first = Math.min(count, Math.max(0, top - overscan));
  const last = Math.min(count, top + Math.ceil(height / rowHeight) + overscan);
  return { first, last: Math.max(first, last), padTop: first * rowHeight, padBottom: (count - Math.max(first, last)) * rowHeight };
}
