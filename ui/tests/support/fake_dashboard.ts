// The dashboard's native reads over the fake shell: a test gives the table of metric rows (and the
// funnel rows, the comparison; the campaign and the stock rows), and each read of a period and SKU
// answers what the native side answers for them, its figures computed from the rows by the page
// arithmetic kept in tests/oracle.
import { failed, ok } from "../api/fake_transport";
import type { DashboardSku, Period } from "../../src/pages/dashboard/types";
import {
  abcAnswer,
  comparisonAnswer,
  conversionsAnswer,
  heatMapAnswer,
  heatRangeAnswer,
  heatRowsAnswer,
  productsAnswer,
  seriesAnswer,
  totalsAnswer,
  type OldComparison,
} from "../oracle/answers";
import { campaignDays, campaignGroups } from "../oracle/campaigns";
import type { AnalyticsRow, CampaignRow, MetricRow } from "../oracle/rows";
import { stockDays, type DatedStockRow } from "../oracle/stocks";
import type { FakeShell } from "./fake_shell";

export type { AnalyticsRow, CampaignRow, MetricRow, OldComparison };

export interface DashboardTable {
  rows: MetricRow[];
  skus?: DashboardSku[];
  /** The data's dates; by default those of the rows. */
  range?: { min: string; max: string };
  /** The funnel rows of `get_analytics`; each period reads those of its business days. */
  funnel?: AnalyticsRow[];
  /** The old comparison answer for any period; by default the rows of the preceding period, `null` fails the read. */
  comparison?: OldComparison | null;
}

interface Body {
  dateFrom: string;
  dateTo: string;
  skuId?: number | null;
  metric?: string;
  productIds?: number[];
}

const DAY_MS = 86_400_000;
const shift = (date: string, days: number) => new Date(Date.parse(date) + days * DAY_MS).toISOString().slice(0, 10);

/** The period of equal length that ends the day before `from`. */
function preceding(from: string, to: string): Period {
  const length = Math.round((Date.parse(to) - Date.parse(from)) / DAY_MS) + 1;
  return { from: shift(from, -length), to: shift(from, -1) };
}

/** Answers every dashboard read from `table`; called again, it replaces the table. */
export function answerDashboard(shell: FakeShell, table: DashboardTable): void {
  const dates = table.rows.map((row) => row.date).sort();
  const range = table.range ?? { min: dates[0] ?? "", max: dates[dates.length - 1] ?? "" };
  const skus = table.skus ?? [];
  const funnel = table.funnel ?? [];
  const rowsOf = (from: string, to: string, sku: number | null = null) =>
    table.rows.filter((row) => row.date >= from && row.date <= to && (sku === null || row.product_id === sku));
  const funnelOf = (from: string, to: string) => funnel.filter((row) => row.business_date >= from && row.business_date <= to);
  const on = (command: string, answer: (body: Body) => unknown) =>
    shell.transport.answer(command, (body) => ok(answer(body as Body)));

  on("get_dashboard_frame", () => ({ unique_skus: skus, date_range: range }));
  on("get_dashboard_totals", ({ dateFrom, dateTo, skuId = null }) =>
    totalsAnswer(rowsOf(dateFrom, dateTo, skuId), funnelOf(dateFrom, dateTo), skuId),
  );
  if (table.comparison === null) shell.transport.answer("get_dashboard_comparison", () => failed("no comparison"));
  else {
    on("get_dashboard_comparison", ({ dateFrom, dateTo, skuId = null }) => {
      if (table.comparison) return comparisonAnswer(table.comparison, skuId);
      const before = preceding(dateFrom, dateTo);
      const insufficient = range.min === "" || before.from < range.min;
      const old: OldComparison = {
        prev_metrics: insufficient ? [] : rowsOf(before.from, before.to, skuId),
        prev_analytics: insufficient ? [] : funnelOf(before.from, before.to),
        data_min_date: range.min,
        insufficient_data: insufficient,
      };
      return comparisonAnswer(old, skuId);
    });
  }
  on("get_dashboard_products", ({ dateFrom, dateTo, skuId = null }) => productsAnswer(rowsOf(dateFrom, dateTo, skuId), rowsOf(dateFrom, dateTo)));
  on("get_dashboard_abc", ({ dateFrom, dateTo }) => abcAnswer(rowsOf(dateFrom, dateTo)));
  on("get_dashboard_series", ({ dateFrom, dateTo, skuId = null }) => seriesAnswer(rowsOf(dateFrom, dateTo, skuId)));
  on("get_dashboard_conversions", ({ dateFrom, dateTo, skuId = null }) => conversionsAnswer(funnelOf(dateFrom, dateTo), skuId));
  on("get_dashboard_heat_map", ({ dateFrom, dateTo, metric }) => heatMapAnswer(rowsOf(dateFrom, dateTo), metric!));
  on("get_dashboard_heat_range", ({ dateFrom, dateTo, metric }) => heatRangeAnswer(rowsOf(dateFrom, dateTo), metric!));
  on("get_dashboard_heat_rows", ({ dateFrom, dateTo, metric, productIds }) =>
    heatRowsAnswer(rowsOf(dateFrom, dateTo), metric!, productIds ?? []),
  );
}

type RowsOf<Row> = Row[] | ((period: { dateFrom: string; dateTo: string }) => Row[]);
const rowsFor = <Row>(rows: RowsOf<Row>, body: Body) => (typeof rows === "function" ? rows(body) : rows);
const dated = <Row extends { date: string }>(rows: Row[], { dateFrom, dateTo }: Body) =>
  rows.filter((row) => row.date >= dateFrom && row.date <= dateTo);

/**
 * Answers the dashboard's advertising reads from campaign rows as `get_campaign_stats` listed them
 * (or from the rows a period's read gives): the sums per campaign and product and per date, by the
 * tab's former arithmetic (tests/oracle/campaigns.ts).
 */
export function answerCampaignRows(shell: FakeShell, rows: RowsOf<CampaignRow>): void {
  const on = (command: string, answer: (body: Body & { advertId?: number | null }) => unknown) =>
    shell.transport.answer(command, (body) => ok(answer(body as Body)));
  on("get_dashboard_campaigns", (body) => campaignGroups(dated(rowsFor(rows, body), body)));
  on("get_dashboard_campaign_days", (body) => campaignDays(dated(rowsFor(rows, body), body), body.skuId ?? null, body.advertId ?? null));
}

/** Answers the dashboard's stock reads from daily stock rows: the rows of a period, and its days' sums under the SKU. */
export function answerStockRows(shell: FakeShell, rows: RowsOf<DatedStockRow>): void {
  shell.transport.answer("get_stocks_products", (body) => ok(dated(rowsFor(rows, body as Body), body as Body)));
  shell.transport.answer("get_dashboard_stock_days", (body) => {
    const period = body as Body;
    return ok(stockDays(dated(rowsFor(rows, period), period), period.skuId ?? null));
  });
}
