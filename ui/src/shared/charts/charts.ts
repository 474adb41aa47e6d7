// The charting library, loaded as its own chunk the first time a chart mounts, then shared.
export type ChartLibrary = typeof import("echarts");

let library: Promise<ChartLibrary> | null = null;

export function loadCharts(): Promise<ChartLibrary> {
  library ??= import("echarts");
  return library;
}

const ESCAPES: Record<string, string> = { "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&#39;" };

/** Text for a tooltip that the library writes as markup: names come from the user. */
export const escapeMarkup = (text: string): string => text.replace(/[&<>"']/g, (char) => ESCAPES[char]);
