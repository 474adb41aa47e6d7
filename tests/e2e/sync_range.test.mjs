// The interval synchronisation through the real `quillon --headless` against the standalone fake
// marketplace in its enforcing mode (the published per-endpoint limits): a one-day run for
// yesterday, a 3-day run cancelled during its second day, and a 31-day run, none of which may
// meet a 429; a run against a marketplace that answers 500 to everything, which fails; a seven-day
// run whose orders geography a rebuild from the raw store leaves as it is; and a mistyped token,
// which leaves the cabinet connected. Time runs at QUILLON_TIME_SCALE from the test's environment.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { afterEach, test } from "node:test";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import {
  call,
  callAsPage,
  localDay,
  openEvents,
  scriptWbOrders,
  startAppWithWbToken,
  startFakeWb,
  stopAll,
  stopApp,
  WB_FIXTURES,
  wbOrdersOn,
} from "./harness.mjs";

afterEach(stopAll);

/** A started app on a vault whose profile has one seller with the token "T", and its events. */
async function appWithToken(fake) {
  const { app, database } = await startAppWithWbToken(fake);
  return { app, events: await openEvents(app, "e2e-sync-range"), database };
}

async function startSync({ app, events }, dateFrom, dateTo) {
  const started = await call(app, "sync_data_range", { dateFrom, dateTo, options: null }, { "X-Quillon-Page": events.page });
  assert.equal(started.status, 202, started.body);
  return JSON.parse(started.body).call;
}

const sql = (database, query) => execFileSync("sqlite3", [database, query], { encoding: "utf8" }).trim();

function assertNo429(requests) {
  const refused = requests.map((request, index) => ({ index, ...request })).filter((request) => request.status === 429);
  // The whole log on failure, to see what came before each refusal.
  if (refused.length > 0) console.error(requests.map((request, index) => `${index} ${request.status} ${request.target}`).join("\n"));
  assert.deepEqual(refused.map((request) => request.target), []);
}

/** The first request of each kind of the foreground, in the order they came. */
function foregroundKinds(requests) {
  const kinds = [
    ["promotion count", "/adv/v1/promotion/count"],
    ["fullstats", "/adv/v3/fullstats"],
    // The day's two requests go out together, in either order.
    ["funnel and stocks", "/sales-funnel/products"],
    ["funnel and stocks", "/stocks-report/products/products"],
    ["paid storage", "/api/v1/paid_storage"],
    ["acceptance", "/api/v1/acceptance_report"],
    ["upd", "/adv/v1/upd"],
    ["supplier orders", "/api/v1/supplier/orders"],
  ];
  const seen = [];
  for (const request of requests) {
    const kind = kinds.find(([, path]) => request.target.includes(path));
    if (kind && !seen.includes(kind[0])) seen.push(kind[0]);
  }
  return seen;
}

test("a one-day run for yesterday ends OK within the published limits and leaves its rows", async () => {
  const fake = await startFakeWb({ limits: true, args: ["--token", "T"] });
  const run = await appWithToken(fake);
  const yesterday = localDay(1);
  const reply = await run.events.reply(await startSync(run, yesterday, yesterday));
  assert.deepEqual([reply.ok, reply.value], [true, "OK"], JSON.stringify(reply));
  const lines = run.events.logLines();
  const wanted = [
    `ℹ️  📅 Интервальная синхронизация: ${yesterday} — ${yesterday}`,
    `ℹ️  📅 Загрузка дня 1 / 1: ${yesterday}`,
    "✅ Интервальная синхронизация полностью завершена!",
    `📢 Данные обновлены за период ${yesterday} — ${yesterday}`,
  ];
  assert.deepEqual(lines.filter((line) => wanted.includes(line)), wanted);

  const requests = await fake.requests();
  assertNo429(requests);
  assert.deepEqual(foregroundKinds(requests.filter((request) => request.role !== "finance")), [
    "promotion count", "fullstats", "funnel and stocks", "paid storage", "acceptance", "upd", "supplier orders",
  ]);
  run.events.close();
  await stopApp(run.app);
  assert.equal(sql(run.database, "SELECT status || '|' || date_from || '|' || date_to FROM sync_log"), `success|${yesterday}|${yesterday}`);
  // The fixture's one order is of another day than yesterday, so no day of the range has an orders copy.
  assert.deepEqual(sql(run.database, "SELECT DISTINCT endpoint FROM raw_index ORDER BY endpoint").split("\n"), [
    "wb_analytics", "wb_campaigns", "wb_financial", "wb_stocks",
  ]);
});

test("a 3-day run cancelled during its second day ends CANCELLED", async () => {
  const fake = await startFakeWb({ limits: true, args: ["--token", "T"] });
  const run = await appWithToken(fake);
  const [first, last] = [localDay(3), localDay(1)];
  const id = await startSync(run, first, last);
  await run.events.until((event) => event.name === "app_log" && event.data === `ℹ️  📅 Загрузка дня 2 / 3: ${localDay(2)}`);
  assert.equal((await call(run.app, "cancel_sync", {})).body, "null");
  const reply = await run.events.reply(id);
  assert.deepEqual([reply.ok, reply.value], [true, "CANCELLED"], JSON.stringify(reply));
  assertNo429(await fake.requests());
  run.events.close();
  await stopApp(run.app);
  assert.equal(sql(run.database, "SELECT status || '|' || message FROM sync_log"), "cancelled|Отменено пользователем");
});

test("a 31-day run meets no 429", async () => {
  const fake = await startFakeWb({ limits: true, args: ["--token", "T"] });
  const run = await appWithToken(fake);
  const reply = await run.events.reply(await startSync(run, localDay(31), localDay(1)));
  assert.deepEqual([reply.ok, reply.value], [true, "OK"], JSON.stringify(reply));
  const requests = await fake.requests();
  assertNo429(requests);
  assert.ok(requests.filter((request) => request.target.includes("/sales-funnel/products")).length >= 31);
});

test("against a marketplace answering 500 to everything a run fails, and the last sync time stays", async () => {
  const fake = await startFakeWb({ args: ["--token", "T", "--fail-all", "500"] });
  const run = await appWithToken(fake);
  const yesterday = localDay(1);
  const reply = await run.events.reply(await startSync(run, yesterday, yesterday));
  const nothing = "Нет данных: все запросы к Wildberries завершились ошибкой";
  assert.deepEqual([reply.ok, reply.error], [false, nothing], JSON.stringify(reply));
  const status = JSON.parse((await call(run.app, "get_status")).body);
  assert.deepEqual([status.message, status.last_sync, status.is_syncing], [`❌ Ошибка: ${nothing}`, null, false]);
  assert.ok(run.events.logLines().includes(`❌ ${nothing}`));
  run.events.close();
  await stopApp(run.app);
  assert.equal(sql(run.database, "SELECT status || '|' || message FROM sync_log"), `error|${nothing}`);
});

/** "table|rows" of every table but `_meta`, where the rebuild's safety snapshot notes itself. */
// The report's kept sales are left out: a day a write touched is summed again when a read or the
// next start reaches it, so their rows tell when that was, not what the tables hold.
const tableCounts = (database) =>
  sql(
    database,
    "SELECT name FROM sqlite_master WHERE type = 'table' AND name <> '_meta' AND name NOT LIKE 'report_sales_%' ORDER BY name",
  )
    .split("\n")
    .map((table) => `${table}|${sql(database, `SELECT count(*) FROM "${table}"`)}`);

test("a seven-day run fills the geography of every day, and a rebuild from the raw store changes no row count", async () => {
  const fake = await startFakeWb({ limits: true, args: ["--token", "T"] });
  const days = [7, 6, 5, 4, 3, 2, 1].map(localDay);
  await scriptWbOrders(fake, wbOrdersOn([[localDay(8), "before"], ...days.map((day, index) => [day, `o${index}`]), [days[2], "extra"]]));
  // The report's lines on a day of the range, so that the run's profit and loss covers them as the rebuild's does.
  const report = readFileSync(join(WB_FIXTURES, "finance", "api.finance.v1.sales-reports.detailed.json"), "utf8")
    .replace(/20\d\d-\d\d-\d\d/g, days[3]);
  await fake.script({
    method: "POST", role: "finance", path: "/api/finance/v1/sales-reports/detailed", answers: [{ body: report }, { body: "[]" }],
  });
  const { app, database } = await startAppWithWbToken(fake);
  const home = join(database, "..", "..", "..", "..");
  const events = await openEvents(app, "e2e-sync-range-geo");
  const reply = await events.reply(await startSync({ app, events }, days[0], days[6]));
  assert.deepEqual([reply.ok, reply.value], [true, "OK"], JSON.stringify(reply));
  assertNo429(await fake.requests());
  events.close();
  await stopApp(app);
  assert.deepEqual(sql(database, "SELECT date || '|' || count(*) FROM orders_geo GROUP BY date ORDER BY date").split("\n"),
                   days.map((day, index) => `${day}|${index === 2 ? 2 : 1}`));
  const synced = tableCounts(database);

  const again = await startAppWithWbToken(fake, { home });
  const rebuilt = await call(again.app, "materialize_from_raw", { classes: null, sellerId: null });
  assert.equal(rebuilt.status, 200, rebuilt.body);
  await stopApp(again.app);
  assert.deepEqual(tableCounts(database), synced);
});

test("a mistyped token fails with its text and leaves the cabinet connected", async () => {
  const fake = await startFakeWb({ args: ["--token", "T"] });
  const run = await appWithToken(fake);
  // A refusal may come quickly enough to be answered in the response itself.
  const connect = (token) => callAsPage(run.app, run.events, "connect_wildberries", { token });
  assert.deepEqual(await connect("T").then((reply) => reply.ok), true);
  const before = JSON.parse((await call(run.app, "get_status")).body);
  const wrong = await connect("mistyped");
  assert.equal(wrong.ok, false);
  const after = JSON.parse((await call(run.app, "get_status")).body);
  assert.deepEqual(
    [after.wildberries_connected, after.wb_seller_name, after.wb_token_last_validated, after.message],
    [true, before.wb_seller_name, before.wb_token_last_validated, wrong.error],
  );
  const yesterday = localDay(1);
  const reply = await run.events.reply(await startSync(run, yesterday, yesterday));
  assert.deepEqual([reply.ok, reply.value], [true, "OK"], JSON.stringify(reply));
});
