// The search and the column value filters of the data page. The lower-cased search text of every
// row is built once per loaded list, so that a keystroke only scans it.
import { valueText, type DataRow, type TableDefinition } from "./tables";

/** Allowed value texts per column; a column without a set, or with an empty one, lets all pass. */
export type ColumnFilters = Record<string, ReadonlySet<string>>;

// Fields are joined with a character no search text holds, so a match never spans two fields.
const SEPARATOR = "\u0000";

export function searchTexts(table: TableDefinition, rows: DataRow[]): string[] {
  return rows.map((row) => table.searchFields.map((field) => valueText(row[field]).toLowerCase()).join(SEPARATOR));
}

export function rowPasses(row: DataRow, haystack: string, needle: string, filters: [string, ReadonlySet<string>][]): boolean {
  if (needle && !haystack.includes(needle)) return false;
  return filters.every(([field, allowed]) => allowed.has(valueText(row[field])));
}

/** The positions (in `order`) of the rows that pass the search and every active column filter. */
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

export const activeFilterCount = (filters: ColumnFilters): number => Object.values(filters).filter((allowed) => allowed.size > 0).length;

export const russian = new Intl.Collator("ru");

/** Every distinct value text of a column over all loaded rows, in Russian order. */
export function distinctValues(rows: DataRow[], field: string): string[] {
  const values = new Set<string>();
  for (const row of rows) values.add(valueText(row[field]));
  return [...values].sort(russian.compare);
}

/** The value list's label of a value text. */
export const valueLabel = (value: string): string => (value === "" ? "(пусто)" : value);

export function toggleFilterValue(filters: ColumnFilters, field: string, value: string): ColumnFilters {
  const allowed = new Set(filters[field] ?? []);
  if (allowed.has(value)) allowed.delete(value);
  else allowed.add(value);
  return { ...filters, [field]: allowed };
}
