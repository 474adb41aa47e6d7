// How the user arranged a KPI panel, kept in local storage: the featured cards in order, the
// charted series, and whether the pool is collapsed (one flag for both panels). Storage
// failures are ignored: the panel then starts from its defaults and changes stay unsaved.
import type { MetricCatalogue } from "./catalogues";

export const featuredStorageKey = (catalogue: MetricCatalogue) => `ql:kpi:featured:${catalogue.storageKey}`;
export const chartedStorageKey = (catalogue: MetricCatalogue) => `ql:kpi:charted:${catalogue.storageKey}`;
export const POOL_COLLAPSED_KEY = "ql:kpi:poolCollapsed";

function readList(key: string): unknown[] | null {
  try {
    const stored: unknown = JSON.parse(localStorage.getItem(key) ?? "null");
    return Array.isArray(stored) ? stored : null;
  } catch {
    return null;
  }
}

function write(key: string, value: string): void {
  try {
    localStorage.setItem(key, value);
  } catch {
    // Unsaved: the screen still follows the change.
  }
}

/** The stored featured ids that belong to the set; none left gives the defaults. */
export function readFeatured(catalogue: MetricCatalogue): string[] {
  const known = new Set(catalogue.entries.map((entry) => entry.id));
  const ids = (readList(featuredStorageKey(catalogue)) ?? []).filter(
    (id): id is string => typeof id === "string" && known.has(id),
  );
  return ids.length ? ids : [...catalogue.defaultFeatured];
}

export const writeFeatured = (catalogue: MetricCatalogue, ids: string[]) => write(featuredStorageKey(catalogue), JSON.stringify(ids));

export function readPoolCollapsed(): boolean {
  try {
    return localStorage.getItem(POOL_COLLAPSED_KEY) === "1";
  } catch {
    return false;
  }
}

export const writePoolCollapsed = (collapsed: boolean) => write(POOL_COLLAPSED_KEY, collapsed ? "1" : "0");

/** The stored charted value keys when they are a non-empty list of texts, else the defaults. */
export function readCharted(catalogue: MetricCatalogue): string[] {
  const stored = readList(chartedStorageKey(catalogue));
  if (stored?.length && stored.every((key) => typeof key === "string")) return stored as string[];
  return [...catalogue.defaultCharted];
}

export const writeCharted = (catalogue: MetricCatalogue, keys: string[]) => write(chartedStorageKey(catalogue), JSON.stringify(keys));

/** Adds or removes one id of the featured list. */
export const toggledFeatured = (ids: string[], id: string): string[] =>
  ids.includes(id) ? ids.filter((other) => other !== id) : [...ids, id];

/** The dragged id moved before the target card, or after it when dropped on its right half; an unknown target is the end. */
export function movedFeatured(ids: string[], dragged: string, target: string, afterTarget: boolean): string[] {
  const rest = ids.filter((id) => id !== dragged);
  const at = rest.indexOf(target);
  const position = (at < 0 ? rest.length : at) + (at >= 0 && afterTarget ? 1 : 0);
  return [...rest.slice(0, position), dragged, ...rest.slice(position)];
}

/** Adds or removes one charted key; the last charted series stays. */
export function toggledCharted(charted: string[], key: string): string[] {
  if (!charted.includes(key)) return [...charted, key];
  return charted.length > 1 ? charted.filter((other) => other !== key) : charted;
}

/** Keeps only the charted keys of featured cards; with none left, the first featured card's key. */
export function chartedForFeatured(charted: string[], featuredIds: string[], catalogue: MetricCatalogue): string[] {
  const featuredKeys = featuredIds.flatMap((id) => catalogue.entries.find((entry) => entry.id === id)?.valueKey ?? []);
  const kept = charted.filter((key) => featuredKeys.includes(key));
  if (kept.length === 0 && featuredKeys.length > 0) return [featuredKeys[0]];
  return kept;
}

export const sameList = (a: string[], b: string[]) => a.length === b.length && a.every((item, index) => item === b[index]);
