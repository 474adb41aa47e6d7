// The data page's native reads of the metric rows over the fake shell: a test gives the table's rows
// and each read answers what the native side answers for them: the period's rows in the table's
// order (date, product, metric), narrowed by the search and the filters and sorted as the page
// browses its other tables (filters.ts, sort.ts), a page at a time by key.
import { failed, ok } from "../api/fake_transport";
import type { MetricRowOfPage, MetricRowsQuery } from "../../src/api/commands";
import { passingRows, searchTexts } from "../../src/pages/data/filters";
import { sortedOrder } from "../../src/pages/data/sort";
import { tableOf, valueText, type DataRow } from "../../src/pages/data/tables";
import type { FakeShell } from "./fake_shell";

interface PageBody {
  query: MetricRowsQuery;
  after: MetricRowOfPage | null;
  before: MetricRowOfPage | null;
  fromEnd: boolean;
  limit: number;
}

const TABLE = tableOf("normalized_metrics");
const byKey = (a: DataRow, b: DataRow) =>
  String(a.date).localeCompare(String(b.date)) || Number(a.product_id) - Number(b.product_id) || (String(a.metric) < String(b.metric) ? -1 : String(a.metric) > String(b.metric) ? 1 : 0);
const sameKey = (a: DataRow, b: MetricRowOfPage) => a.date === b.date && a.product_id === b.product_id && a.metric === b.metric;

/** The native side's refusal of a column the table does not have, as its text. */
function unknownColumn(query: MetricRowsQuery): string | null {
  const known = new Set(TABLE.columns.map((column) => column.field));
  const named = [...query.sort.map((key) => key.column), ...query.filters.map((filter) => filter.column)];
  const unknown = named.find((column) => !known.has(column));
  return unknown === undefined ? null : `Неизвестная колонка: ${unknown}`;
}

/** Answers the data page's reads of the metric rows from `rows`, with the data's dates `range` (by default the rows'). */
export function answerMetricRows(shell: FakeShell, rows: DataRow[], range?: { min: string; max: string }): void {
  const table = [...rows].sort(byKey);
  const dates = table.map((row) => String(row.date));
  const dateRange = range ?? { min: dates[0] ?? "", max: dates[dates.length - 1] ?? "" };
  const within = (query: MetricRowsQuery) => table.filter((row) => String(row.date) >= query.dateFrom && String(row.date) <= query.dateTo);
  const shownOf = (query: MetricRowsQuery) => {
    const loaded = within(query);
    const filters = Object.fromEntries(query.filters.map((filter) => [filter.column, new Set(filter.values)]));
    const sort = query.sort.map(({ column, direction }) => ({ column, direction }));
    return passingRows(loaded, searchTexts(TABLE, loaded), sortedOrder(TABLE, loaded, sort), query.search, filters);
  };
  shell.transport.answer("get_dashboard_frame", () => ok({ unique_skus: [], date_range: dateRange }));
  shell.transport.answer("count_metric_rows", (body) => {
    const { query } = body as { query: MetricRowsQuery };
    const unknown = unknownColumn(query);
    if (unknown) return failed(unknown);
    return ok({ loaded: within(query).length, shown: shownOf(query).length });
  });
  shell.transport.answer("get_metric_rows_page", (body) => {
    const { query, after, before, fromEnd, limit } = body as PageBody;
    const unknown = unknownColumn(query);
    if (unknown) return failed(unknown);
    const shown = shownOf(query);
    if (after) return ok(shown.slice(shown.findIndex((row) => sameKey(row, after)) + 1).slice(0, limit));
    if (before) {
      const end = shown.findIndex((row) => sameKey(row, before));
      return ok(shown.slice(Math.max(0, end - limit), end));
    }
    if (fromEnd) return ok(shown.slice(Math.max(0, shown.length - limit)));
    return ok(shown.slice(0, limit));
  });
  shell.transport.answer("get_metric_column_values", (body) => {
    const { dateFrom, dateTo, column } = body as { dateFrom: string; dateTo: string; column: string };
    const values = new Set(within({ dateFrom, dateTo, search: "", filters: [], sort: [] }).map((row) => valueText(row[column])));
    return ok({ values: [...values].sort(), complete: true });
  });
}
