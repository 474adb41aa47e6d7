// The data page's native reads over the fake shell: a test gives each table's rows and every read
// answers what the native side answers for them: the period's rows in the order the table lists
// them, narrowed by the search and the filters and sorted as the page once did itself
// (tests/oracle/dataPage.ts), a page at a time by key; the counts; a column's values. A column the
// table does not have is refused with the native side's text.
import { failed, ok } from "../api/fake_transport";
import type { MetricRowsQuery } from "../../src/api/commands";
import { tableOf, type DataRow, type TableKey } from "../../src/pages/data/tables";
import { distinctValues, shownRows } from "../oracle/dataPage";
import type { FakeShell } from "./fake_shell";

interface PageBody {
  table?: TableKey;
  query: MetricRowsQuery;
  after: DataRow | null;
  before: DataRow | null;
  fromEnd: boolean;
  limit: number;
}

/** The order each table's command lists its rows in, and the field its period bounds. */
const LISTING: Record<TableKey, { keys: string[]; period: string }> = {
  normalized_metrics: { keys: ["date", "product_id", "metric"], period: "date" },
  campaign_stats: { keys: ["date", "advert_id", "nm_id", "nm_name"], period: "date" },
  stocks_products: { keys: ["date", "nm_id"], period: "date" },
  stocks_sizes_offices: { keys: ["date", "nm_id", "chrt_id", "office_id"], period: "date" },
  analytics: { keys: ["business_date", "nm_id", "period", "metric"], period: "business_date" },
};

const compareValues = (a: unknown, b: unknown) =>
  typeof a === "number" && typeof b === "number" ? a - b : String(a ?? "") < String(b ?? "") ? -1 : String(a ?? "") > String(b ?? "") ? 1 : 0;

/** The native side's refusal of a column the table does not have, as its text. */
function unknownColumn(key: TableKey, query: MetricRowsQuery): string | null {
  const known = new Set(tableOf(key).columns.map((column) => column.field));
  const named = [...query.sort.map((sortKey) => sortKey.column), ...query.filters.map((filter) => filter.column)];
  const unknown = named.find((column) => !known.has(column));
  return unknown === undefined ? null : `Неизвестная колонка: ${unknown}`;
}

/**
 * Answers the data page's reads of each table from `tables` (a table not given has no rows), with
 * the data's dates `range` (by default the metric rows').
 */
export function answerDataTables(shell: FakeShell, tables: Partial<Record<TableKey, DataRow[]>>, range?: { min: string; max: string }): void {
  const listed = (key: TableKey) => {
    const { keys } = LISTING[key];
    return [...(tables[key] ?? [])].sort((a, b) => keys.reduce((order, field) => order || compareValues(a[field], b[field]), 0));
  };
  const dates = listed("normalized_metrics").map((row) => String(row.date));
  const dateRange = range ?? { min: dates[0] ?? "", max: dates[dates.length - 1] ?? "" };
  const within = (key: TableKey, from: string, to: string) =>
    listed(key).filter((row) => String(row[LISTING[key].period]) >= from && String(row[LISTING[key].period]) <= to);
  const shownOf = (key: TableKey, query: MetricRowsQuery) => {
    const filters = Object.fromEntries(query.filters.map((filter) => [filter.column, new Set(filter.values)]));
    const sort = query.sort.map(({ column, direction }) => ({ column, direction }));
    return shownRows(tableOf(key), within(key, query.dateFrom, query.dateTo), query.search, filters, sort);
  };
  const sameKey = (key: TableKey, a: DataRow, b: DataRow) => LISTING[key].keys.every((field) => a[field] === b[field]);

  const count = (key: TableKey, query: MetricRowsQuery) => {
    const unknown = unknownColumn(key, query);
    if (unknown) return failed(unknown);
    return ok({ loaded: within(key, query.dateFrom, query.dateTo).length, shown: shownOf(key, query).length });
  };
  const page = (key: TableKey, { query, after, before, fromEnd, limit }: PageBody) => {
    const unknown = unknownColumn(key, query);
    if (unknown) return failed(unknown);
    const shown = shownOf(key, query);
    if (after) return ok(shown.slice(shown.findIndex((row) => sameKey(key, row, after)) + 1).slice(0, limit));
    if (before) {
      const end = shown.findIndex((row) => sameKey(key, row, before));
      return ok(shown.slice(Math.max(0, end - limit), end));
    }
    if (fromEnd) return ok(shown.slice(Math.max(0, shown.length - limit)));
    return ok(shown.slice(0, limit));
  };
  const values = (key: TableKey, { dateFrom, dateTo, column }: { dateFrom: string; dateTo: string; column: string }) =>
    ok({ values: distinctValues(within(key, dateFrom, dateTo), column).sort(), complete: true });

  shell.transport.answer("get_dashboard_frame", () => ok({ unique_skus: [], date_range: dateRange }));
  shell.transport.answer("count_metric_rows", (body) => count("normalized_metrics", (body as PageBody).query));
  shell.transport.answer("get_metric_rows_page", (body) => page("normalized_metrics", body as PageBody));
  shell.transport.answer("get_metric_column_values", (body) => values("normalized_metrics", body as never));
  shell.transport.answer("count_data_rows", (body) => count((body as PageBody).table!, (body as PageBody).query));
  shell.transport.answer("get_data_rows_page", (body) => page((body as PageBody).table!, body as PageBody));
  shell.transport.answer("get_data_column_values", (body) => values((body as { table: TableKey }).table, body as never));
}
