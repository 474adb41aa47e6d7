// Multi-column sorting of the data page: header clicks, the sort marks, and the sorted order of
// the loaded rows. Texts are ranked once per key with Russian collation, so the sort itself only
// compares numbers.
import { russian } from "./filters";
import { valueText, type DataRow, type TableDefinition } from "./tables";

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

interface PreparedKey {
  numbers: Float64Array;
  ranks: Int32Array;
  sign: number;
}

function prepareKey(table: TableDefinition, rows: DataRow[], key: SortKey): PreparedKey {
  const numeric = table.columns.find((column) => column.field === key.column)?.numeric ?? false;
  const missing = table.missingAsZero ? 0 : Number.NaN;
  const numbers = new Float64Array(rows.length);
  const texts: string[] = new Array(rows.length);
  for (let index = 0; index < rows.length; index++) {
    const value = rows[index][key.column];
    numbers[index] = !numeric ? Number.NaN : typeof value === "number" ? value : value === null || value === undefined ? missing : Number.NaN;
    texts[index] = valueText(value);
  }
  const distinct = [...new Set(texts)].sort(russian.compare);
  const rankOf = new Map(distinct.map((text, rank) => [text, rank]));
  const ranks = new Int32Array(rows.length);
  for (let index = 0; index < rows.length; index++) ranks[index] = rankOf.get(texts[index])!;
  return { numbers, ranks, sign: key.direction === "asc" ? 1 : -1 };
}

/** Row indexes in sorted order; equal rows keep their loaded order. */
export function sortedOrder(table: TableDefinition, rows: DataRow[], sort: SortKey[]): Uint32Array {
  const keys = sort.map((key) => prepareKey(table, rows, key));
  const order = Uint32Array.from(rows.keys());
  const compare = (a: number, b: number) => {
    for (const key of keys) {
      const x = key.numbers[a];
      const y = key.numbers[b];
      const difference = x === x && y === y ? x - y : key.ranks[a] - key.ranks[b];
      if (difference !== 0) return difference * key.sign;
    }
    return a - b;
  };
  return order.sort(compare);
}
