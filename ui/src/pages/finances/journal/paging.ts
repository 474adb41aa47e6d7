// Pages of 50 over the journal's matching operations, and the selection that spans pages.
import type { DdsTransactionRow } from "../shared/types";

export const PAGE_SIZE = 50;

export const pageCount = (length: number): number => Math.max(1, Math.ceil(length / PAGE_SIZE));

/** Where a page begins or ends, as the native side reads a page from its neighbour's edge row. */
export type JournalKey = {
  date: string;
  id: number;
};

export const keyOf = (row: DdsTransactionRow): JournalKey => ({ date: row.date, id: row.id });

/** The header box is ticked when the page has rows and all of them are selected. */
export const pageAllSelected = (pageIds: number[], selected: ReadonlySet<number>): boolean =>
  pageIds.length > 0 && pageIds.every((id) => selected.has(id));

/** The header box's click: drops the page's ids when all were selected, else adds them; other pages stay. */
export function togglePage(pageIds: number[], selected: ReadonlySet<number>): Set<number> {
  const next = new Set(selected);
  if (pageAllSelected(pageIds, selected)) pageIds.forEach((id) => next.delete(id));
  else pageIds.forEach((id) => next.add(id));
  return next;
}

export function toggleOne(id: number, selected: ReadonlySet<number>): Set<number> {
  const next = new Set(selected);
  if (!next.delete(id)) next.add(id);
  return next;
}
