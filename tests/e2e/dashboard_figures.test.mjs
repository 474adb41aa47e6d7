// The dashboard's, the data page's and the actions page's figures as the native side answers them,
// against what the pages computed from the metric rows before they asked for figures: the kept
// arithmetic of ui/tests/oracle (and the data page's sort, search and filters of ui/src/pages/data),
// fed with what `load_dashboard_data`, `load_dashboard_comparison` and `get_analytics` answer. Three
// vaults: the one a synchronisation of yesterday from the fake marketplace fills, 200 products
// over 90 days with gaps written by hand, its kept sums built after the next start, and the
// benchmarks' generator's small seller. Every period of a
// table (a day, a week, a month, more months, the whole range, one product) for every read: sums
// to half a kopeck, weighted means, shares and ratios to 1e-9.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { request as httpRequest } from "node:http";
import { createRequire } from "node:module";
import { dirname, join } from "node:path";
import { afterEach, test } from "node:test";
import { fileURLToPath } from "node:url";
import {
  call,
  launchBrowser,
  makeHome,
  openAppPage,
  startApp,
  startAppWithWbToken,
  startFakeWb,
  stopAll,
  stopApp,
  syncYesterdayOnPage,
} from "./harness.mjs";

// The event streams opened here, ended after each test.
const streams = [];
afterEach(async () => {
  for (const stream of streams.splice(0)) stream.destroy();
  pages.clear();
  readRows.clear();
  await stopAll();
});

// Long enough for a one-day synchronisation at this environment's time scale.
const STEP_MS = 60_000;

const UI = join(dirname(fileURLToPath(import.meta.url)), "..", "..", "ui");

/** The oracle and the pages' kept pieces, bundled for node. */
async function pageArithmetic() {
  const { build } = createRequire(join(UI, "package.json"))("esbuild");
  const contents = [
    'export * from "./tests/oracle/answers";',
    'export { campaignDays, campaignGroups } from "./tests/oracle/campaigns";',
    'export { stockDays } from "./tests/oracle/stocks";',
    'export { impactRows as rowImpactRows } from "./tests/oracle/impact";',
    'export { impactRows, IMPACT_METRICS } from "./src/pages/actions/impact";',
    'export { HEAT_METRICS } from "./src/pages/dashboard/daily/heatMap";',
    'export { shownRows } from "./tests/oracle/dataPage";',
    'export { tableOf } from "./src/pages/data/tables";',
    'export { russian } from "./src/pages/data/filters";',
  ].join("\n");
  const bundle = await build({
    stdin: { contents, resolveDir: UI, loader: "ts" },
    bundle: true,
    format: "esm",
    platform: "node",
    write: false,
    logLevel: "silent",
  });
  return import(`data:text/javascript;base64,${Buffer.from(bundle.outputFiles[0].text).toString("base64")}`);
}

const page = await pageArithmetic();

/**
 * The app's event stream as a page's, for the answers of the commands that answer there: each
 * answer handed to its call and then dropped, since the rows of a whole range are large.
 */
async function openReplies(app, page) {
  const waiting = new Map();
  const arrived = new Map();
  // The pieces of the block under way, joined once its end has come.
  let pieces = [];
  let last = "";
  const take = (block) => {
    if (!/^event: ipc_reply$/m.test(block.slice(0, 200))) return;
    const data = block.split("\n").filter((line) => line.startsWith("data: ")).map((line) => line.slice(6)).join("\n");
    const reply = JSON.parse(data);
    const resolve = waiting.get(reply.call);
    if (resolve) {
      waiting.delete(reply.call);
      resolve(reply);
    } else arrived.set(reply.call, reply);
  };
  await new Promise((opened) => {
    const stream = httpRequest(new URL(`/events?page=${page}`, app.origin), { headers: { Cookie: app.cookie }, agent: false }, (response) => {
      opened();
      response.setEncoding("utf8");
      response.on("data", (chunk) => {
        let rest = chunk;
        // An end split between two pieces: the last one ended its text with the first line feed.
        if (last === "\n" && rest.startsWith("\n")) {
          take(pieces.join("").slice(0, -1));
          pieces = [];
          rest = rest.slice(1);
        }
        let end;
        while ((end = rest.indexOf("\n\n")) !== -1) {
          take(pieces.join("") + rest.slice(0, end));
          pieces = [];
          rest = rest.slice(end + 2);
        }
        if (rest) pieces.push(rest);
        last = rest.at(-1) ?? "";
      });
    });
    stream.on("error", opened);
    stream.end();
    streams.push(stream);
  });
  return {
    page,
    reply: (id) => {
      const early = arrived.get(id);
      if (early) {
        arrived.delete(id);
        return Promise.resolve(early);
      }
      return new Promise((resolve) => waiting.set(id, resolve));
    },
  };
}

const pages = new Map();

/** A command's answer as a page gets it, failing on an error. */
async function ask(app, command, args = {}) {
  if (!pages.has(app)) pages.set(app, await openReplies(app, "figures"));
  const replies = pages.get(app);
  const answer = await call(app, command, args, { "X-Quillon-Page": replies.page });
  if (answer.status === 202) {
    const reply = await replies.reply(JSON.parse(answer.body).call);
    assert.ok(reply.ok, `${command} ${JSON.stringify(args)}: ${JSON.stringify(reply.error)}`);
    return reply.value;
  }
  assert.equal(answer.status, 200, `${command} ${JSON.stringify(args)}: ${answer.body}`);
  return JSON.parse(answer.body);
}

// Figures that are means, shares or ratios rather than sums of money or counts.
const RATIO_KEYS = new Set([
  "маржинальность_валовая_(без рекламы)_pct",
  "рентабельность_чистая_(чистая, с учетом рекламы)_pct",
  "drr_к_заказам_pct",
  "drr_к_выкупам_pct",
  "оборачиваемость_дн",
  "roi",
  "roce",
  "view_to_cart",
  "cart_to_order",
  "order_to_buyout",
  "total",
  "profitability",
  "cv_orders",
  "cv_revenue",
  "drr",
  "means",
  "leak_baselines",
]);

/** `actual` equals `expected` key by key, place by place; numbers within their tolerance. */
function assertSame(actual, expected, where, ratio = false) {
  if (typeof expected === "number" && typeof actual === "number") {
    const tolerance = ratio ? 1e-9 * Math.max(1, Math.abs(expected)) : 0.005;
    assert.ok(Math.abs(actual - expected) <= tolerance, `${where}: ${actual} ≠ ${expected}`);
    return;
  }
  if (Array.isArray(expected)) {
    assert.ok(Array.isArray(actual), `${where}: not a list: ${JSON.stringify(actual)?.slice(0, 200)}`);
    assert.equal(actual.length, expected.length, `${where}: length`);
    expected.forEach((item, index) => assertSame(actual[index], item, `${where}[${index}]`, ratio));
    return;
  }
  if (expected !== null && typeof expected === "object") {
    assert.ok(actual !== null && typeof actual === "object", `${where}: ${JSON.stringify(actual)} for an object`);
    assert.deepEqual(Object.keys(actual).sort(), Object.keys(expected).sort(), `${where}: keys`);
    for (const key of Object.keys(expected)) assertSame(actual[key], expected[key], `${where}.${key}`, ratio || RATIO_KEYS.has(key));
    return;
  }
  assert.deepEqual(actual, expected, where);
}

const listOf = (answer) => (Array.isArray(answer) ? answer : []);

// The rows read so far per app and period, since a whole range's are read for several reads.
const readRows = new Map();

const knownRows = (app) => {
  if (!readRows.has(app)) readRows.set(app, new Map());
  return readRows.get(app);
};

/** The metric rows the pages read before of a period, of one product or all. */
function rowsOf(app, from, to, sku) {
  const known = knownRows(app);
  const key = JSON.stringify([from, to, sku]);
  if (!known.has(key)) known.set(key, ask(app, "load_dashboard_data", { dateFrom: from, dateTo: to, skuId: sku }).then((answer) => answer.normalized_metrics));
  return known.get(key);
}

/**
 * The product list and the range the dashboard read with the whole table's rows; read here for the
 * range's two ends, which for a table of those ends is the same read, and its rows kept.
 */
async function oldFrame(app, { min, max }) {
  const answer = await ask(app, "load_dashboard_data", { dateFrom: min, dateTo: max, skuId: null });
  knownRows(app).set(JSON.stringify([min, max, null]), Promise.resolve(answer.normalized_metrics));
  return { unique_skus: answer.unique_skus, date_range: answer.date_range };
}

/** The dashboard's reads for `period` under `sku`, against the oracle fed with the rows. */
async function checkDashboard(app, { from, to, sku }) {
  const where = `${from}…${to}${sku === null ? "" : ` SKU ${sku}`}`;
  const [rows, allRows, funnelRows, comparison] = await Promise.all([
    rowsOf(app, from, to, sku),
    sku === null ? null : rowsOf(app, from, to, null),
    ask(app, "get_analytics", { dateFrom: from, dateTo: to }).then(listOf),
    ask(app, "load_dashboard_comparison", { dateFrom: from, dateTo: to, skuId: sku }),
  ]);
  const all = allRows ?? rows;
  const args = { dateFrom: from, dateTo: to, skuId: sku };
  assertSame(await ask(app, "get_dashboard_totals", args), page.totalsAnswer(rows, funnelRows, sku), `totals ${where}`);
  assertSame(await ask(app, "get_dashboard_comparison", args), page.comparisonAnswer(comparison, sku), `comparison ${where}`);
  assertSame(await ask(app, "get_dashboard_products", args), page.productsAnswer(rows, all), `products ${where}`);
  assertSame(await ask(app, "get_dashboard_series", args), page.seriesAnswer(rows), `series ${where}`);
  assertSame(await ask(app, "get_dashboard_conversions", args), page.conversionsAnswer(funnelRows, sku), `conversions ${where}`);
  if (sku !== null) return rows.length;
  assertSame(await ask(app, "get_dashboard_abc", { dateFrom: from, dateTo: to }), page.abcAnswer(all), `abc ${where}`);
  for (const { key } of page.HEAT_METRICS) {
    const map = await ask(app, "get_dashboard_heat_map", { dateFrom: from, dateTo: to, metric: key });
    assertSame(map, page.heatMapAnswer(all, key), `heat map ${key} ${where}`);
    const range = await ask(app, "get_dashboard_heat_range", { dateFrom: from, dateTo: to, metric: key });
    assertSame(range, page.heatRangeAnswer(all, key), `heat range ${key} ${where}`);
    // The next page of products as the map's scroll reads it, and a day's box over every product.
    const next = map.products.slice(50, 100);
    const more = await ask(app, "get_dashboard_heat_rows", { dateFrom: from, dateTo: to, metric: key, productIds: next });
    assertSame(more, page.heatRowsAnswer(all, key, next), `heat rows ${key} ${where}`);
    if (map.dates.length) {
      const day = map.dates[Math.floor(map.dates.length / 2)];
      const box = await ask(app, "get_dashboard_heat_rows", { dateFrom: day, dateTo: day, metric: key, productIds: map.products });
      const dayRows = all.filter((row) => row.date === day);
      assertSame(box, page.heatRowsAnswer(dayRows, key, map.products), `heat box ${key} ${day}`);
    }
  }
  return rows.length;
}

/**
 * The advertising, stock and plan sums of `period` under `sku` (and each campaign), against the
 * rows of `get_campaign_stats`, `get_stocks_products` and `get_plan_values` summed as the tabs
 * summed them.
 */
async function checkAdvertisingAndStock(app, { from, to, sku }) {
  const where = `${from}…${to}${sku === null ? "" : ` SKU ${sku}`}`;
  const period = { dateFrom: from, dateTo: to };
  const campaignRows = listOf(await ask(app, "get_campaign_stats", period));
  if (sku === null) assertSame(await ask(app, "get_dashboard_campaigns", period), page.campaignGroups(campaignRows), `campaigns ${where}`);
  for (const advertId of [null, ...new Set(campaignRows.map((row) => row.advert_id))]) {
    const days = await ask(app, "get_dashboard_campaign_days", { ...period, skuId: sku, advertId });
    assertSame(days, page.campaignDays(campaignRows, sku, advertId), `campaign days ${where} campaign ${advertId}`);
  }
  const stockRows = listOf(await ask(app, "get_stocks_products", period));
  assertSame(await ask(app, "get_dashboard_stock_days", { ...period, skuId: sku }), page.stockDays(stockRows, sku), `stock days ${where}`);
  // The plans as the plan-against-fact rows once summed every plan the page read.
  const plans = new Map();
  for (const plan of listOf(await ask(app, "get_plan_values"))) {
    if (plan.date < from || plan.date > to || (sku !== null && plan.product_id !== sku)) continue;
    const key = `${plan.plan_metric}\u0000${plan.date}`;
    plans.set(key, (plans.get(key) ?? 0) + plan.value);
  }
  const planDays = [...plans].sort(([a], [b]) => (a < b ? -1 : 1)).map(([key, value]) => ({ date: key.split("\u0000")[1], plan_metric: key.split("\u0000")[0], value }));
  assertSame(await ask(app, "get_dashboard_plan_days", { ...period, skuId: sku }), planDays, `plan days ${where}`);
  return campaignRows.length + stockRows.length + planDays.length;
}

/** The actions panel's totals of a week for the action's SKUs, against the sums of its rows. */
async function checkImpact(app, { from, to }, skuIds) {
  const event = { sku_ids: skuIds };
  const rows = await rowsOf(app, from, to, skuIds.length === 1 ? skuIds[0] : null);
  const metrics = page.IMPACT_METRICS.map((metric) => metric.key);
  const totals = await ask(app, "get_metric_totals", { dateFrom: from, dateTo: to, productIds: skuIds, metrics });
  assertSame(page.impactRows(totals, null), page.rowImpactRows(event, rows, null), `impact ${from}…${to} ${skuIds}`);
}

const METRIC_FIELDS = ["date", "product_id", "product_name", "metric", "value", "unit", "source"];
// The command that lists each other table's rows of a period, as the page once loaded them.
const TABLE_COMMANDS = {
  campaign_stats: "get_campaign_stats",
  stocks_products: "get_stocks_products",
  stocks_sizes_offices: "get_stocks_sizes_offices",
  analytics: "get_analytics",
};

/** The rows the page read of `table` for a period. */
async function tableRows(app, table, from, to) {
  if (table === "normalized_metrics") return (await rowsOf(app, from, to, null)).map((row) => Object.fromEntries(METRIC_FIELDS.map((field) => [field, row[field]])));
  return listOf(await ask(app, TABLE_COMMANDS[table], { dateFrom: from, dateTo: to }));
}

/** The table's reads: the metric rows' own commands, the others' by key. */
function tableReads(app, table) {
  if (table === "normalized_metrics") {
    return {
      values: (args) => ask(app, "get_metric_column_values", args),
      count: (query) => ask(app, "count_metric_rows", { query }),
      page: (args) => ask(app, "get_metric_rows_page", args),
      shown: (row) => Object.fromEntries(METRIC_FIELDS.map((field) => [field, row[field]])),
    };
  }
  return {
    values: (args) => ask(app, "get_data_column_values", { table, ...args }),
    count: (query) => ask(app, "count_data_rows", { table, query }),
    page: (args) => ask(app, "get_data_rows_page", { table, ...args }),
    shown: (row) => row,
  };
}

/** The data page's pages of a view of `table`, reached by key, against the loaded rows searched, filtered and sorted. */
async function checkDataPage(app, { from, to }, { search = "", filters = {}, sort }, table = "normalized_metrics") {
  const where = `data page ${table} ${from}…${to} ${JSON.stringify({ search, filters, sort })}`;
  const definition = page.tableOf(table);
  const reads = tableReads(app, table);
  const rows = await tableRows(app, table, from, to);
  const allowed = Object.fromEntries(Object.entries(filters).map(([column, values]) => [column, new Set(values)]));
  const expected = page.shownRows(definition, rows, search, allowed, sort);
  const ranked = new Set(definition.columns.filter((column) => !column.numeric && !["date", "business_date"].includes(column.field)).map((column) => column.field));
  const ordered = await Promise.all(
    sort.map(async (key) => {
      if (!ranked.has(key.column)) return key;
      const { values } = await reads.values({ dateFrom: from, dateTo: to, column: key.column });
      return { ...key, order: [...values].sort(page.russian.compare) };
    }),
  );
  const query = { dateFrom: from, dateTo: to, search, filters: Object.entries(filters).map(([column, values]) => ({ column, values })), sort: ordered };
  assert.deepEqual(await reads.count(query), { loaded: rows.length, shown: expected.length }, where);
  const read = (after, before, fromEnd, limit) => reads.page({ query, after, before, fromEnd, limit });
  const pages = Math.max(1, Math.ceil(expected.length / 50));
  // Forward from the first page for up to three pages, by the last row of the page before.
  let list = await read(null, null, false, 50);
  for (let number = 1; number <= Math.min(3, pages); number++) {
    assert.deepEqual(list.map(reads.shown), expected.slice((number - 1) * 50, number * 50), `${where} page ${number}`);
    if (number < Math.min(3, pages)) list = await read(list.at(-1), null, false, 50);
  }
  if (pages < 2) return expected.length;
  // The last page, then back from it by its first row.
  const lastSize = expected.length - (pages - 1) * 50;
  const last = await read(null, null, true, lastSize);
  assert.deepEqual(last.map(reads.shown), expected.slice((pages - 1) * 50), `${where} last page`);
  const back = await read(null, last[0], false, 50);
  assert.deepEqual(back.map(reads.shown), expected.slice((pages - 2) * 50, (pages - 1) * 50), `${where} page before the last`);
  return expected.length;
}

/**
 * The views of every other table: its first order, two sorts (one by a figure), a search by the
 * first row's text and a filter by one of its values.
 */
async function checkOtherTables(app, period) {
  const views = {
    campaign_stats: [["views", "desc"], ["nm_name", "asc"]],
    stocks_products: [["stock_count", "asc"], ["supply_plan", "desc"]],
    stocks_sizes_offices: [["office_name", "asc"], ["stock_count", "desc"]],
    analytics: [["metric", "asc"], ["value", "desc"]],
  };
  const searched = { campaign_stats: "nm_name", stocks_products: "product_name", stocks_sizes_offices: "office_name", analytics: "metric" };
  const filtered = { campaign_stats: "advert_id", stocks_products: "nm_id", stocks_sizes_offices: "size_name", analytics: "period" };
  let checked = 0;
  for (const [table, sorts] of Object.entries(views)) {
    const rows = await tableRows(app, table, period.from, period.to);
    const first = rows[0];
    checked += await checkDataPage(app, period, { sort: [{ column: "date", direction: "desc" }] }, table);
    for (const [column, direction] of sorts) checked += await checkDataPage(app, period, { sort: [{ column, direction }, { column: "date", direction: "asc" }] }, table);
    if (!first) continue;
    const text = String(first[searched[table]] ?? "").slice(0, 4).toUpperCase();
    checked += await checkDataPage(app, period, { sort: [{ column: "date", direction: "desc" }], search: text }, table);
    checked += await checkDataPage(app, period, { sort: [{ column: sorts[0][0], direction: "desc" }], filters: { [filtered[table]]: [String(first[filtered[table]])] } }, table);
  }
  return checked;
}

/** "YYYY-MM-DD" `days` after `date`. */
function addDays(date, days) {
  const day = new Date(`${date}T00:00:00Z`);
  day.setUTCDate(day.getUTCDate() + days);
  return day.toISOString().slice(0, 10);
}

const DATA_VIEWS = [
  { sort: [{ column: "date", direction: "desc" }] },
  { sort: [{ column: "product_name", direction: "asc" }, { column: "value", direction: "desc" }], search: "товар 1" },
  { sort: [{ column: "product_name", direction: "asc" }] },
  { sort: [{ column: "product_name", direction: "desc" }, { column: "value", direction: "asc" }], filters: { metric: ["заказы_шт"] } },
  { sort: [{ column: "value", direction: "asc" }], filters: { metric: ["заказы_шт", "выкупы_руб"] } },
  { sort: [{ column: "metric", direction: "desc" }, { column: "product_id", direction: "asc" }], filters: { source: ["api"] }, search: "заказ" },
];

test("the figures of a vault that a synchronisation of yesterday filled equal those the pages computed from its rows", async () => {
  const fake = await startFakeWb({ args: ["--token", "T"] });
  const { app } = await startAppWithWbToken(fake, { firstRunDone: true });
  const { page: browserPage } = await openAppPage(await launchBrowser(), app, STEP_MS);
  await browserPage.goto(app.origin + "/", { waitUntil: "load" });
  await syncYesterdayOnPage(browserPage);

  const frame = await ask(app, "get_dashboard_frame");
  assert.deepEqual(frame, await oldFrame(app, frame.date_range));
  const { min, max } = frame.date_range;
  assert.ok(max, "the synchronisation wrote metric rows");
  const sku = frame.unique_skus[0]?.nm_id ?? null;
  const periods = [
    { from: max, to: max, sku: null },
    { from: addDays(max, -6), to: max, sku: null },
    { from: addDays(max, -29), to: max, sku: null },
    { from: min, to: max, sku: null },
    { from: min, to: max, sku },
  ];
  let checked = 0;
  for (const period of periods) checked += await checkDashboard(app, period);
  assert.ok(checked > 0, "the periods hold rows");
  let advertised = 0;
  for (const period of [...periods, { from: "2000-01-01", to: "2100-12-31", sku: null }, { from: "2000-01-01", to: "2100-12-31", sku }]) {
    advertised += await checkAdvertisingAndStock(app, period);
  }
  assert.ok(advertised > 0, "the periods hold campaign and stock rows");
  for (const skus of [[], sku === null ? [] : [sku]]) await checkImpact(app, { from: addDays(max, -6), to: max }, skus);
  for (const view of DATA_VIEWS) await checkDataPage(app, { from: min, to: max }, view);
  assert.ok((await checkOtherTables(app, { from: min, to: max })) > 0, "the other tables hold rows");
  await checkOtherTables(app, { from: max, to: max });
});

// 200 products over the 90 days 2025-01-17 to 2025-04-16: a product-day in 31 is missing, every
// tenth product starts up to 60 days late, 2025-02-20 has no row at all; the stock keys every
// product-day, the profit and loss's keys a quarter of them, a plan key and a bare share some of the
// others; product 5 is renamed on 2025-02-15; the account's rows every day. The funnel's rows of
// every second product, in the selected and the past period, some of them in two snapshots.
const GENERATED_VAULT = `
BEGIN;
WITH RECURSIVE
  days(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM days WHERE i < 89),
  products(id) AS (SELECT 1 UNION ALL SELECT id + 1 FROM products WHERE id < 200),
  keys(n, metric, unit, source, kind) AS (VALUES
    (1, 'заказы_шт', 'шт', 'api', 'count'),
    (2, 'заказы_руб', 'руб', 'api', 'money'),
    (3, 'оборачиваемость_дн', 'дн', 'api', 'days'),
    (4, 'План заказов', 'шт', 'manual', 'plan'),
    (5, 'drr_к_заказам_pct', '%', 'calc', 'pct'),
    (6, 'выкупы_руб', 'руб', 'fin_report', 'revenue'),
    (7, 'выкупы_шт', 'шт', 'fin_report', 'count'),
    (8, 'к_оплате_руб', 'руб', 'fin_report', 'money'),
    (9, 'возвраты_руб', 'руб', 'fin_report', 'money'),
    (10, 'возвраты_шт', 'шт', 'fin_report', 'count'),
    (11, 'логистика_прямая_руб', 'руб', 'fin_report', 'money'),
    (12, 'логистика_обратная_руб', 'руб', 'fin_report', 'money'),
    (13, 'логистика_общая_руб', 'руб', 'fin_report', 'money'),
    (14, 'возмещение_логистики_руб', 'руб', 'fin_report', 'money'),
    (15, 'комиссия_факт_руб', 'руб', 'fin_report', 'money'),
    (16, 'спп_руб', 'руб', 'fin_report', 'money'),
    (17, 'вознаграждение_вв_руб', 'руб', 'fin_report', 'money'),
    (18, 'ндс_вв_руб', 'руб', 'fin_report', 'money'),
    (19, 'эквайринг_руб', 'руб', 'fin_report', 'money'),
    (20, 'возмещение_пвз_руб', 'руб', 'fin_report', 'money'),
    (21, 'прочие_удержания_руб', 'руб', 'fin_report', 'signed'),
    (22, 'хранение_руб', 'руб', 'fin_report', 'money'),
    (23, 'приёмка_руб', 'руб', 'fin_report', 'money'),
    (24, 'штрафы_руб', 'руб', 'fin_report', 'money'),
    (25, 'компенсации_руб', 'руб', 'fin_report', 'money'),
    (26, 'удержания_руб', 'руб', 'fin_report', 'money'),
    (27, 'себестоимость_товара_руб', 'руб', 'fin_report', 'money'),
    (28, 'налог_руб', 'руб', 'fin_report', 'money'),
    (29, 'затраты_рекламу_руб', 'руб', 'fin_report', 'money'),
    (30, 'валовая_прибыль_руб', 'руб', 'fin_report', 'signed'),
    (31, 'чистая_прибыль_руб', 'руб', 'fin_report', 'signed'),
    (32, 'прибыль_на_единицу_руб', 'руб', 'fin_report', 'signed'),
    (33, 'маржинальность_валовая_(без рекламы)_pct', '%', 'fin_report', 'pct'),
    (34, 'рентабельность_чистая_(чистая, с учетом рекламы)_pct', '%', 'fin_report', 'pct'),
    (35, 'drr_к_заказам_pct', '%', 'fin_report', 'pct'),
    (36, 'drr_к_выкупам_pct', '%', 'fin_report', 'pct'),
    (37, 'roi', '%', 'fin_report', 'pct')
  ),
  product_days(i, id, day, has_finance) AS (
    SELECT days.i, products.id, date('2025-01-17', '+' || days.i || ' days'), (products.id * 7 + days.i * 3) % 4 = 0
    FROM days CROSS JOIN products
    WHERE NOT (products.id % 10 = 9 AND days.i < (products.id * 37) % 60) AND (products.id + days.i) % 31 <> 0
      AND days.i <> 34
  ),
  hashed(day, id, n, metric, unit, source, kind, h) AS (
    SELECT product_days.day, product_days.id, keys.n, keys.metric, keys.unit, keys.source, keys.kind,
           (product_days.id * 7919 + product_days.i * 104729 + keys.n * 1299709) % 100003
    FROM product_days CROSS JOIN keys
    WHERE (keys.n <= 3) OR (keys.n = 4 AND product_days.id % 10 < 3) OR (keys.n = 5 AND NOT product_days.has_finance AND product_days.id % 7 = 0)
       OR (keys.n >= 6 AND product_days.has_finance)
  )
INSERT INTO normalized_metrics (date, product_id, product_name, metric, value, unit, source)
SELECT day, id, CASE WHEN id = 5 AND day < '2025-02-15' THEN 'Старое имя' ELSE 'Товар ' || id END, metric,
       CASE kind
         WHEN 'count' THEN h % 21
         WHEN 'days' THEN CASE WHEN h % 17 = 0 THEN 0 ELSE 5 + h % 116 END
         WHEN 'plan' THEN 1 + h % 15
         WHEN 'revenue' THEN CASE WHEN h % 13 = 0 THEN 0 WHEN h % 29 = 0 THEN -(h % 90000) / 100.0
                                  ELSE (h % 500000) / 100.0 + 0.37 END
         WHEN 'pct' THEN CASE WHEN h % 11 = 0 THEN 0 ELSE (h % 9001 - 3000) / 100.0 END
         WHEN 'signed' THEN (h % 300001 - 100000) / 100.0
         ELSE (h % 200001) / 100.0
       END,
       unit, source
FROM hashed
UNION ALL
SELECT date('2025-01-17', '+' || days.i || ' days'), 0, '', keys.metric, ((days.i * 104729 + keys.n * 1299709) % 5000001) / 100.0,
       'руб', 'fin_report'
FROM days CROSS JOIN (SELECT 1 AS n, 'затраты_рекламу_руб' AS metric UNION ALL SELECT 2, 'хранение_руб') keys
WHERE days.i <> 34;

WITH RECURSIVE
  days(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM days WHERE i < 89),
  products(id) AS (SELECT 2 UNION ALL SELECT id + 2 FROM products WHERE id < 200),
  funnel(n, metric) AS (VALUES (1, 'OpenCount'), (2, 'CartCount'), (3, 'OrderCount'), (4, 'BuyoutCount'), (5, 'AddToWishlist'), (6, 'CancelCount')),
  periods(p, period) AS (VALUES (0, 'selected'), (1, 'past')),
  snapshots(s) AS (VALUES (0), (1)),
  cells(day, i, id, n, metric, p, period, s) AS (
    SELECT date('2025-01-17', '+' || days.i || ' days'), days.i, products.id, funnel.n, funnel.metric, periods.p, periods.period, snapshots.s
    FROM days CROSS JOIN products CROSS JOIN funnel CROSS JOIN periods CROSS JOIN snapshots
    WHERE (products.id + days.i) % 31 <> 0 AND (periods.p = 0 OR products.id % 4 = 0) AND (snapshots.s = 0 OR (products.id + days.i) % 5 = 0)
  )
INSERT INTO analytics (date, business_date, nm_id, period, metric, value)
SELECT date(day, '+' || s || ' days'), day, id, period, metric, (id * 131 + i * 17 + n * 1013 + p * 7 + s * 3) % (CASE n WHEN 1 THEN 900 ELSE 60 END)
FROM cells;

DELETE FROM metric_sums_state;
COMMIT;
`;

test("the figures of 200 products over 90 days with gaps equal those the pages computed from the rows", async () => {
  const home = makeHome();
  await stopApp(await startApp({ home }));
  const database = join(home, "Documents", "Quillon", "data", "primary.db");
  execFileSync("sqlite3", [database], { input: GENERATED_VAULT });
  const app = await startApp({ home });
  assert.equal((await call(app, "first_time_complete")).status, 200);
  // The start builds the sums of the rows written past it; the reads then take the kept months.
  for (let tries = 0; ; tries++) {
    const state = execFileSync("sqlite3", [database, "SELECT count(*) FROM metric_sums_state WHERE built_through IS NULL"], { encoding: "utf8" });
    if (state.trim() === "1") break;
    assert.ok(tries < 600, "the sums are built at start");
    await new Promise((resolve) => setTimeout(resolve, 100));
  }

  const frame = await ask(app, "get_dashboard_frame");
  assert.deepEqual(frame.date_range, { min: "2025-01-17", max: "2025-04-16" });
  assert.deepEqual(frame, await oldFrame(app, frame.date_range));
  const periods = [
    { from: "2025-02-10", to: "2025-02-10", sku: null },
    { from: "2025-02-20", to: "2025-02-20", sku: null },
    { from: "2025-02-24", to: "2025-03-02", sku: null },
    { from: "2025-03-01", to: "2025-03-31", sku: null },
    { from: "2025-01-20", to: "2025-02-19", sku: null },
    { from: "2025-02-01", to: "2025-04-16", sku: null },
    { from: "2025-01-17", to: "2025-04-16", sku: null },
    { from: "2025-04-10", to: "2025-04-30", sku: null },
    { from: "2025-01-17", to: "2025-04-16", sku: 5 },
    { from: "2025-02-24", to: "2025-03-02", sku: 29 },
    { from: "2025-03-01", to: "2025-03-31", sku: 8 },
  ];
  for (const period of periods) await checkDashboard(app, period);
  for (const skus of [[], [5], [8, 29, 200]]) {
    await checkImpact(app, { from: "2025-02-22", to: "2025-02-28" }, skus);
    await checkImpact(app, { from: "2025-03-02", to: "2025-03-08" }, skus);
  }
  for (const view of DATA_VIEWS) {
    await checkDataPage(app, { from: "2025-02-24", to: "2025-03-02" }, view);
    await checkDataPage(app, { from: "2025-01-17", to: "2025-04-16" }, view);
  }
  // The funnel's rows, some fetched twice, by pages as the page once sorted them.
  for (const period of [{ from: "2025-02-24", to: "2025-03-02" }, { from: "2025-01-17", to: "2025-04-16" }]) {
    assert.ok((await checkOtherTables(app, period)) > 0);
  }
});

// The generator's small seller (bench/support/seller_vault.h): 20 products over the 35 days to
// 2025-03-31 with every table a page reads filled from one set of events, the kept sums built as
// the application's background work builds them.
test("the figures of the generator's small seller equal those the pages computed from its rows", async () => {
  const home = makeHome();
  execFileSync(process.env.QUILLON_SELLER_VAULT, ["--products", "20", "--days", "35", "--last-day", "2025-03-31", "--home", home], { stdio: "ignore" });
  const app = await startApp({ home });
  const frame = await ask(app, "get_dashboard_frame");
  assert.deepEqual(frame.date_range, { min: "2025-02-25", max: "2025-03-31" });
  assert.deepEqual(frame, await oldFrame(app, frame.date_range));
  const sku = frame.unique_skus[3].nm_id;
  const periods = [
    { from: "2025-03-31", to: "2025-03-31", sku: null },
    { from: "2025-03-10", to: "2025-03-16", sku: null },
    { from: "2025-03-01", to: "2025-03-31", sku: null },
    { from: "2025-02-25", to: "2025-03-31", sku: null },
    { from: "2025-02-25", to: "2025-03-31", sku },
    { from: "2025-03-01", to: "2025-03-31", sku },
  ];
  for (const period of periods) await checkDashboard(app, period);
  let advertised = 0;
  for (const period of periods) advertised += await checkAdvertisingAndStock(app, period);
  assert.ok(advertised > 0, "the periods hold campaign and stock rows");
  const views = [...DATA_VIEWS, { sort: [{ column: "date", direction: "desc" }], search: frame.unique_skus[3].name.slice(0, 6) }];
  for (const view of views) {
    await checkDataPage(app, { from: "2025-03-31", to: "2025-03-31" }, view);
    await checkDataPage(app, { from: "2025-03-01", to: "2025-03-31" }, view);
    await checkDataPage(app, { from: "2025-02-25", to: "2025-03-31" }, view);
  }
  for (const period of [{ from: "2025-03-31", to: "2025-03-31" }, { from: "2025-02-25", to: "2025-03-31" }]) {
    assert.ok((await checkOtherTables(app, period)) > 0);
  }
});
