// The data page's search, value filters and sort of the rows it loaded, as it made them before the
// native side searched, filtered and sorted every table: the oracle of the native pages.
import { russian, type ColumnFilters } from "../../src/pages/data/filters";
import type { SortKey } from "../../src/pages/data/sort";
import type { DataRow, TableDefinition, TableKey } from "../../src/pages/data/tables";

/** The fields each table's search looked into; identifiers as their text. */
const SEARCH_FIELDS: Record<TableKey, string[]> = {
  normalized_metrics: ["product_name", "metric", "product_id"],
  campaign_stats: ["nm_name", "advert_id", "nm_id"],
  stocks_products: ["product_name", "vendor_code", "nm_id"],
  stocks_sizes_offices: ["product_name", "size_name", "office_name", "nm_id"],
  analytics: ["metric", "brand", "subject_name", "vendor_code", "nm_id"],
};

/** A value as the filters and the text comparison see it; missing is the empty text. */
export const valueText = (value: unknown): string => (value === null || value === undefined ? "" : String(value));

// Fields are joined with a character no search text holds, so a match never spans two fields.
const SEPARATOR = "\u0000";

export function searchTexts(table: TableDefinition, rows: DataRow[]): string[] {
  return rows.map((row) => SEARCH_FIELDS[table.key].map((field) => valueText(row[field]).toLowerCase()).join(SEPARATOR));
}

function rowPasses(row: DataRow, haystack: string, needle: string, filters: [string, ReadonlySet<string>][]): boolean {
  if (needle && !haystack.includes(needle)) return false;
  return filters.every(([field, allowed]) => allowed.has(valueText(row[field])));
}

/** The rows (in `order`) that pass the search and every active column filter. */
export function passingRows(rows: DataRow[], haystacks: string[], order: ArrayLike<number>, search: string, filters: ColumnFilters): DataRow[] {
  const needle = search.toLowerCase();
  const active = Object.entries(filters).filter(([, allowed]) => allowed.size > 0);
  const shown: DataRow[] = [];
  for (let position = 0; position < order.length; position++) {
    const index = order[position];
    if (rowPasses(rows[index], haystacks[index], needle, active)) shown.push(rows[index]);
  }
  return shown;
}

interface PreparedKey {
  numbers: Float64Array;
  ranks: Int32Array;
  sign: number;
}

function prepareKey(table: TableDefinition, rows: DataRow[], key: SortKey): PreparedKey {
  const numeric = table.columns.find((column) => column.field === key.column)?.numeric ?? false;
  // A missing value of a numeric column of the stock by size and office sorted as 0.
  const missing = table.key === "stocks_sizes_offices" ? 0 : Number.NaN;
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

/** The rows the page showed of a period's loaded rows for a search, filters and sort. */
export function shownRows(table: TableDefinition, rows: DataRow[], search: string, filters: ColumnFilters, sort: SortKey[]): DataRow[] {
  return passingRows(rows, searchTexts(table, rows), sortedOrder(table, rows, sort), search, filters);
}

/** Every distinct value text of a column over the loaded rows. */
export function distinctValues(rows: DataRow[], field: string): string[] {
  return [...new Set(rows.map((row) => valueText(row[field])))];
}
