// Sorting of the dashboard's tables by a clicked column header.

export interface TableSort<K extends string = string> {
  key: K;
  descending: boolean;
}

/** A header click: a new column sorts largest first, the same column reverses. */
export const nextSort = <K extends string>(sort: TableSort<K>, key: K, firstDescending = true): TableSort<K> =>
  sort.key === key ? { key, descending: !sort.descending } : { key, descending: firstDescending };

/** Numbers numerically, texts in Russian order, missing values as 0. */
export function compareValues(a: unknown, b: unknown): number {
  if (typeof a === "string" || typeof b === "string") return String(a ?? "").localeCompare(String(b ?? ""), "ru");
  return (Number(a) || 0) - (Number(b) || 0);
}

export function sortedRows<T, K extends string>(rows: T[], sort: TableSort<K>, valueOf: (row: T, key: K) => unknown): T[] {
  const sign = sort.descending ? -1 : 1;
  return [...rows].sort((a, b) => sign * compareValues(valueOf(a, sort.key), valueOf(b, sort.key)));
}

/** The mark of a sorted header. */
export const sortMark = (sort: TableSort, key: string): string => (sort.key === key ? (sort.descending ? " ▼" : " ▲") : "");
