// Paging of the data page: 50 rows a page and the page buttons with gaps.
export const PAGE_SIZE = 50;

export const pageCount = (rows: number): number => Math.max(1, Math.ceil(rows / PAGE_SIZE));

/** All numbers up to 7 pages; else the first, the current's neighbours and the last, "..." for gaps. */
export function pageButtons(page: number, pages: number): (number | "...")[] {
  if (pages <= 7) return Array.from({ length: pages }, (_, index) => index + 1);
  const buttons: (number | "...")[] = [1];
  if (page > 3) buttons.push("...");
  for (let number = Math.max(2, page - 1); number <= Math.min(pages - 1, page + 1); number++) buttons.push(number);
  if (page < pages - 2) buttons.push("...");
  buttons.push(pages);
  return buttons;
}
