// jsdom lays nothing out, so a table drawn a window at a time would find its scroll box of no height
// and draw no row: here the box reads as tall as its style lets it grow, and its rows, measuring
// nothing, keep their estimated height. Tests that run without a document skip it.
export const WINDOWED_TABLE_HEIGHT = 600;

if (typeof HTMLElement !== "undefined") {
  const laidOut = Object.getOwnPropertyDescriptor(Element.prototype, "clientHeight");
  Object.defineProperty(HTMLElement.prototype, "clientHeight", {
    configurable: true,
    get(this: HTMLElement) {
      return this.hasAttribute("data-windowed-table") ? WINDOWED_TABLE_HEIGHT : (laidOut?.get?.call(this) ?? 0);
    },
  });
}
