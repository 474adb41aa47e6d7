// Multi-column sorting of the data page: header clicks and the sort marks; the native side sorts.

export interface SortKey {
  column: string;
  direction: "asc" | "desc";
}

export const DEFAULT_SORT: SortKey[] = [{ column: "date", direction: "desc" }];

const flip = (key: SortKey): SortKey => ({ ...key, direction: key.direction === "asc" ? "desc" : "asc" });

/** A plain click makes the column the only key (flipping it when it already is); Shift adds or flips. */
export function clickHeader(sort: SortKey[], column: string, shift: boolean): SortKey[] {
  const index = sort.findIndex((key) => key.column === column);
  if (shift) {
    if (index < 0) return [...sort, { column, direction: "asc" }];
    return sort.map((key, at) => (at === index ? flip(key) : key));
  }
  if (sort.length === 1 && index === 0) return [flip(sort[0])];
  return [{ column, direction: "asc" }];
}

/** " ▲" or " ▼", with the key's position when several keys sort. */
export function sortMark(sort: SortKey[], column: string): string {
  const index = sort.findIndex((key) => key.column === column);
  if (index < 0) return "";
  const arrow = sort[index].direction === "asc" ? " ▲" : " ▼";
  return sort.length > 1 ? `${arrow}${index + 1}` : arrow;
}
