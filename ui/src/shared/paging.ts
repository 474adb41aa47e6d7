// The pages of a long list: how many a number of rows makes, and where a page stands among them.
import { formatCount } from "./format";

/** At least one page, so that an empty list still reads "1 / 1". */
export const pagesOf = (rows: number, size: number): number => Math.max(1, Math.ceil(rows / size));

/** "201–400" of the rows a page shows, counted from the list's start, grouped as counts are. */
export const placeOfPage = (page: number, size: number, shown: number): string =>
  `${formatCount((page - 1) * size + 1)}–${formatCount((page - 1) * size + shown)}`;
