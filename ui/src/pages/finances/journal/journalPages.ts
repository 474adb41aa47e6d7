// The journal read from the native side a page at a time: each load asks the filter's totals and
// its first page; the pages below and above are read from the edge row of the page shown, by key,
// never the whole list. The rows of every page read since the load are kept by id, so that a
// selection that spans pages can still be changed row by row.
import { createSignal } from "solid-js";
import { dds_journal_page, dds_journal_totals } from "../../../api/commands";
import { NO_FILTER, type DdsTransactionFilter, type DdsTransactionRow } from "../shared/types";
import { NO_TOTALS, type JournalTotals } from "./filters";
import { keyOf, PAGE_SIZE, type JournalKey } from "./paging";

export function createJournalPages() {
  const [rows, setRows] = createSignal<DdsTransactionRow[]>([]);
  const [totals, setTotals] = createSignal<JournalTotals>(NO_TOTALS);
  const [page, setPage] = createSignal(1);
  let shownFilter: DdsTransactionFilter = NO_FILTER;
  // In the order the pages were first read, which is the journal's order: a page is reached from
  // its neighbour only.
  let read = new Map<number, DdsTransactionRow>();
  // A newer read can start before an older one answers; the older answer must not win.
  let ticket = 0;

  const pageOf = (filter: DdsTransactionFilter, after: JournalKey | null, before: JournalKey | null) =>
    dds_journal_page<DdsTransactionRow[]>({ ...filter, limit: PAGE_SIZE }, after, before);

  const keep = (list: DdsTransactionRow[]) => list.forEach((row) => read.has(row.id) || read.set(row.id, row));

  /** The totals and the first page of `filter`; false when a newer read overtook it. A failure throws. */
  async function show(filter: DdsTransactionFilter): Promise<boolean> {
    const mine = ++ticket;
    const [sums, first] = await Promise.all([dds_journal_totals<JournalTotals>(filter), pageOf(filter, null, null)]);
    if (mine !== ticket) return false;
    shownFilter = filter;
    read = new Map();
    keep(first);
    setTotals(sums);
    setRows(first);
    setPage(1);
    return true;
  }

  /** The page below (`step` 1) or above (−1) the one shown. A failure throws and keeps the page. */
  async function turn(step: 1 | -1): Promise<void> {
    const list = rows();
    if (list.length === 0) return;
    const mine = ++ticket;
    const next = step > 0 ? await pageOf(shownFilter, keyOf(list[list.length - 1]), null) : await pageOf(shownFilter, null, keyOf(list[0]));
    if (mine !== ticket) return;
    keep(next);
    setRows(next);
    setPage(page() + step);
  }

  /** The read rows among `ids`, in the journal's order; ids of rows never read are left out. */
  const rowsOf = (ids: ReadonlySet<number>): DdsTransactionRow[] => [...read.values()].filter((row) => ids.has(row.id));

  return { rows, totals, page, show, turn, rowsOf };
}
