// A table of the data page, read from the native side a page at a time: its counts, the rows of the
// shown page, and the way to another page by key (after the last row of the page before, before
// the first row of the page after, the first or the last rows), never by offset. The search, the
// column filters and the sort go with every read; a text column's sort order is the page's Russian
// collation of its values, which the native side is given as their ranks.
import { createSignal } from "solid-js";
import {
  count_data_rows,
  count_metric_rows,
  get_data_column_values,
  get_data_rows_page,
  get_metric_column_values,
  get_metric_rows_page,
  type MetricRowOfPage,
  type MetricRowsQuery,
} from "../../api/commands";
import { russian, type ColumnFilters } from "./filters";
import { PAGE_SIZE, pageCount } from "./paging";
import type { SortKey } from "./sort";
import { tableOf, type DataRow, type TableKey } from "./tables";

/** The day columns, whose texts sort as their bytes do; the table's other text columns sort by their values' collation. */
const DAYS = new Set(["date", "business_date"]);

/** The native reads of one table. */
interface TableReads {
  count: (query: MetricRowsQuery) => Promise<Counts>;
  page: (query: MetricRowsQuery, after: DataRow | null, before: DataRow | null, fromEnd: boolean, limit: number) => Promise<DataRow[]>;
  columnValues: (from: string, to: string, column: string) => Promise<ColumnValues>;
}

function readsOf(key: TableKey): TableReads {
  if (key === "normalized_metrics") {
    return {
      count: (query) => count_metric_rows<Counts>(query),
      page: (query, after, before, fromEnd, limit) =>
        get_metric_rows_page<DataRow[]>(query, after as MetricRowOfPage | null, before as MetricRowOfPage | null, fromEnd, limit),
      columnValues: (from, to, column) => get_metric_column_values<ColumnValues>(from, to, column),
    };
  }
  return {
    count: (query) => count_data_rows<Counts>(key, query),
    page: (query, after, before, fromEnd, limit) => get_data_rows_page<DataRow[]>(key, query, after, before, fromEnd, limit),
    columnValues: (from, to, column) => get_data_column_values<ColumnValues>(key, from, to, column),
  };
}

export interface TableView {
  from: string;
  to: string;
  search: string;
  filters: ColumnFilters;
  sort: SortKey[];
}

interface Counts {
  loaded: number;
  shown: number;
}

interface ColumnValues {
  values: string[];
  complete: boolean;
}

const viewKey = (view: TableView) =>
  JSON.stringify([view.from, view.to, view.search, view.sort, Object.entries(view.filters).map(([column, values]) => [column, [...values]])]);

export function createTablePages(key: TableKey) {
  const reads = readsOf(key);
  const ranked = new Set(tableOf(key).columns.filter((column) => !column.numeric && !DAYS.has(column.field)).map((column) => column.field));
  const [counts, setCounts] = createSignal<Counts>({ loaded: 0, shown: 0 });
  const [rows, setRows] = createSignal<DataRow[]>([]);
  const [page, setPage] = createSignal(1);
  // The first and last row of each page read for the current view.
  let bounds = new Map<number, { first: DataRow; last: DataRow }>();
  let query: MetricRowsQuery | null = null;
  let current = "";
  let ticket = 0;
  // Each column's values per period, as read and collated once.
  const valuesOf = new Map<string, Promise<ColumnValues>>();

  /** A column's distinct value texts in the period, in Russian order. */
  function columnValues(from: string, to: string, column: string): Promise<ColumnValues> {
    const key = `${from}\u0000${to}\u0000${column}`;
    let values = valuesOf.get(key);
    if (!values) {
      values = reads.columnValues(from, to, column).then((answer) => ({
        values: [...answer.values].sort(russian.compare),
        complete: answer.complete,
      }));
      values.catch(() => valuesOf.delete(key));
      valuesOf.set(key, values);
    }
    return values;
  }

  async function queryOf(view: TableView): Promise<MetricRowsQuery> {
    const sort = await Promise.all(
      view.sort.map(async (key) =>
        ranked.has(key.column) ? { ...key, order: (await columnValues(view.from, view.to, key.column)).values } : { ...key },
      ),
    );
    const filters = Object.entries(view.filters)
      .filter(([, values]) => values.size > 0)
      .map(([column, values]) => ({ column, values: [...values] }));
    return { dateFrom: view.from, dateTo: view.to, search: view.search, filters, sort };
  }

  const read = (after: DataRow | null, before: DataRow | null, fromEnd: boolean, limit: number) => reads.page(query!, after, before, fromEnd, limit);

  /** The rows of page `number` of the current view, reached by key from the pages read so far. */
  async function rowsOfPage(number: number, pages: number, shown: number): Promise<DataRow[]> {
    if (number <= 1) return read(null, null, false, PAGE_SIZE);
    if (number === pages) return read(null, null, true, shown - (pages - 1) * PAGE_SIZE);
    const before = bounds.get(number - 1);
    if (before) return read(before.last, null, false, PAGE_SIZE);
    const after = bounds.get(number + 1);
    if (after) return read(null, after.first, false, PAGE_SIZE);
    // Walk from the nearest page read so far, a page at a time.
    const known = [...bounds.keys()];
    const nearest = known.reduce((best, at) => (Math.abs(at - number) < Math.abs(best - number) ? at : best), 1);
    const step = nearest < number ? 1 : -1;
    let at = nearest;
    let list: DataRow[] = [];
    if (!bounds.has(at)) {
      list = await read(null, null, false, PAGE_SIZE);
      remember(1, list);
    }
    while (at !== number) {
      const edge = bounds.get(at)!;
      list = step > 0 ? await read(edge.last, null, false, PAGE_SIZE) : await read(null, edge.first, false, PAGE_SIZE);
      at += step;
      remember(at, list);
    }
    return list;
  }

  function remember(number: number, list: DataRow[]) {
    if (list.length) bounds.set(number, { first: list[0], last: list[list.length - 1] });
  }

  /** The counts and the first page of `view`; a view already shown is not read again unless `fresh`. */
  async function show(view: TableView, fresh = false): Promise<void> {
    const key = viewKey(view);
    if (!fresh && key === current) return;
    const mine = ++ticket;
    current = key;
    if (fresh) valuesOf.clear();
    const next = await queryOf(view);
    if (mine !== ticket) return;
    query = next;
    bounds = new Map();
    const [answer, first] = await Promise.all([reads.count(next), read(null, null, false, PAGE_SIZE)]);
    if (mine !== ticket) return;
    remember(1, first);
    setCounts(answer);
    setRows(first);
    setPage(1);
  }

  /** Page `number` of the view shown. */
  async function goTo(number: number): Promise<void> {
    if (!query) return;
    const mine = ++ticket;
    const { shown } = counts();
    const list = await rowsOfPage(number, pageCount(shown), shown);
    if (mine !== ticket) return;
    remember(number, list);
    setRows(list);
    setPage(number);
  }

  /** The counts of the period without reading a page: a table not shown, whose tab counts its rows. */
  async function countOnly(from: string, to: string): Promise<void> {
    const mine = ++ticket;
    current = "";
    const answer = await reads.count({ dateFrom: from, dateTo: to, search: "", filters: [], sort: [] });
    if (mine === ticket) setCounts(answer);
  }

  /** Nothing to show: an empty vault. */
  function clear() {
    ++ticket;
    current = "";
    query = null;
    bounds = new Map();
    setCounts({ loaded: 0, shown: 0 });
    setRows([]);
    setPage(1);
  }

  return { counts, rows, page, show, goTo, countOnly, clear, columnValues };
}

export type TablePages = ReturnType<typeof createTablePages>;
