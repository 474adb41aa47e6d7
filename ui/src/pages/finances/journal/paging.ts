// Client-side pages of 50 over the loaded list, and the selection that spans pages.

export const PAGE_SIZE = 50;

export const pageCount = (length: number): number => Math.max(1, Math.ceil(length / PAGE_SIZE));

export const pageRows = <T>(rows: T[], page: number): T[] => rows.slice((page - 1) * PAGE_SIZE, page * PAGE_SIZE);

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
