// The column value filters of the data page as the page keeps them, their count and labels, and the
// page's Russian collation of a column's values.

/** Allowed value texts per column; a column without a set, or with an empty one, lets all pass. */
export type ColumnFilters = Record<string, ReadonlySet<string>>;

export const activeFilterCount = (filters: ColumnFilters): number => Object.values(filters).filter((allowed) => allowed.size > 0).length;

export const russian = new Intl.Collator("ru");

/** The value list's label of a value text. */
export const valueLabel = (value: string): string => (value === "" ? "(пусто)" : value);

export function toggleFilterValue(filters: ColumnFilters, field: string, value: string): ColumnFilters {
  const allowed = new Set(filters[field] ?? []);
  if (allowed.has(value)) allowed.delete(value);
  else allowed.add(value);
  return { ...filters, [field]: allowed };
}
