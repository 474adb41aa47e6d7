import { EVENTS_CHANGED } from "../events";

/** Tells the page that the chart events changed (the reminder counter listens). */
export function announceEventsChanged(): void {
  try {
    window.dispatchEvent(new Event(EVENTS_CHANGED));
  } catch {
    // Nothing depends on the announcement reaching anyone.
  }
}
