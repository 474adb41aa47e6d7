// The logistics commands of the real binary on a vault holding the worked orders L and the worked
// logistics charges O (whose orders lie before L's 92 days, so that they count only for the fees):
// the localization index, its daily snapshot and the overview of the paid against the ideal fee,
// each answered through POST /ipc/<name> with the same JSON as the native tests expect. Against the
// standalone fake marketplace: the office stock run and the live distribution over the published
// answers, and the office run's requests within the published limit at a time scale of 0.01.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { afterEach, test } from "node:test";
import { call, callAsPage, makeHome, openEvents, startApp, startAppWithWbToken, startFakeWb, stopAll, stopApp } from "./harness.mjs";

afterEach(stopAll);

// Local days in the app's time zone, which the fixture statements share through TZ.
const TZ = "Europe/Moscow";
const day = (daysAgo) => `date('now', 'localtime', '-${daysAgo} days')`;
const sql = (db, statements) => execFileSync("sqlite3", [db, statements], { env: { ...process.env, TZ }, encoding: "utf8" });

const CENTRE = "Центральный федеральный округ";
const VOLGA = "Приволжский федеральный округ";
const SIBERIA = "Сибирский федеральный округ";

function ordersOfL() {
  const orders = [
    [101, "Коледино", CENTRE, 91],
    [101, "Коледино", VOLGA, 0],
    [202, "Краснодар (Тихорецкая)", "Северо-Кавказский федеральный округ", 10],
    [202, "Краснодар (Тихорецкая)", "Северо-Кавказский федеральный округ", 11],
    [303, "Склад Марс", CENTRE, 3],
    [303, "Астана", CENTRE, 3],
    [303, "Коледино", "", 3],
  ];
  for (let i = 0; i < 3; i++) orders.push([101, "Казань", VOLGA, i]);
  for (let i = 0; i < 4; i++) orders.push([101, "Подольск 3 СГТ", CENTRE, 20 + i]);
  for (let i = 0; i < 8; i++) orders.push([202, "Коледино", "Южный федеральный округ", 30 + i]);
  return orders.map(([nm, warehouse, district, daysAgo], i) => [nm, warehouse, district, daysAgo, `L${i}`]);
}

function ordersOfO() {
  const orders = [1, 2, 3, 4, 5, 9].map((n) => [101, "Коледино", CENTRE, 120, `s${n}`]);
  orders.push([202, "Коледино", SIBERIA, 120, "s6"], [202, "Коледино", SIBERIA, 120, "s7"]);
  return orders;
}

const CHARGES = [
  ["s1", 101, 50], ["s2", 101, 60], ["s3", 101, 55], ["s4", 101, 45], ["s5", 101, 40],
  ["s6", 202, 120], ["s7", 202, 130], ["s8", 101, 70], ["s9", 101, -5],
];

function fillVault(db) {
  const orders = [...ordersOfL(), ...ordersOfO()]
    .map(([nm, warehouse, district, daysAgo, srid]) => `(${day(daysAgo)}, ${nm}, '${srid}', 0, '${warehouse}', 'Россия', '${district}')`)
    .join(", ");
  const charges = CHARGES.map(([srid, nm, fee], i) => `(${i + 1}, ${day(1)}, ${nm}, '${srid}', 'Логистика', 'Коледино', ${fee}, 1)`).join(", ");
  sql(
    db,
    `INSERT INTO orders_geo (date, nm_id, srid, is_cancel, warehouse, country_name, oblast_okrug_name) VALUES ${orders};` +
      `INSERT INTO known_skus (nm_id, product_name) VALUES (101, 'Шарф'), (202, 'Куртка');` +
      `INSERT INTO product_attributes (nm_id, attribute_key, value, date) VALUES (202, 'abc_class', 'A', '2026-01-01');` +
      `INSERT INTO financial_reports (rrd_id, rr_dt, nm_id, srid, supplier_oper_name, office_name, delivery_rub, report_type) VALUES ${charges};`,
  );
}

const localDays = (db) => sql(db, `SELECT ${day(0)}, ${day(91)}, ${day(30)};`).trim().split("|");

test("the localization index, its snapshot and the logistics overview of the worked data", async () => {
  const home = makeHome();
  const env = { TZ };
  const db = join(home, "Documents", "Quillon", "data", "primary.db");
  await stopApp(await startApp({ home, env }));
  fillVault(db);
  const [today, start, monthAgo] = localDays(db);

  const app = await startApp({ home, env });
  const report = await call(app, "compute_localization_index_now");
  assert.equal(report.status, 200, report.body);
  const { computed_at } = JSON.parse(report.body);
  assert.match(computed_at, new RegExp(`^${today}T\\d\\d:\\d\\d:\\d\\d(\\.\\d+)?\\+03:00$`));
  assert.equal(
    report.body,
    `{"computed_at":"${computed_at}","computed_for_date":"${today}","period_start":"${start}","period_end":"${today}",` +
      `"localization_index":1.2684,"distribution_index_pct":1.2105,"total_orders":19,"local_orders":10,"local_share_pct":52.63,"exception_orders":4,` +
      `"per_sku":[{"nm_id":202,"product_name":"Куртка","orders":10,"local_orders":2,"local_share_pct":20.0,"ktr":1.65,"krp_pct":2.3,"contribution_to_il":0.8684,"abc_class":"A"},` +
      `{"nm_id":101,"product_name":"Шарф","orders":5,"local_orders":4,"local_share_pct":80.0,"ktr":0.72,"krp_pct":0.0,"contribution_to_il":0.1895,"abc_class":null}],` +
      `"per_warehouse":[{"office_name":"Коледино","federal_district":"ЦФО","orders_shipped":10,"share_of_total_pct":52.63},` +
      `{"office_name":"Подольск 3 СГТ","federal_district":"ЦФО","orders_shipped":4,"share_of_total_pct":21.05},` +
      `{"office_name":"Казань","federal_district":"ПФО","orders_shipped":3,"share_of_total_pct":15.79},` +
      `{"office_name":"Краснодар (Тихорецкая)","federal_district":"ЮФО","orders_shipped":2,"share_of_total_pct":10.53}],` +
      `"heatmap":[{"warehouse_fo":"ЦФО","destination_fo":"ЮФО","orders":8,"is_local":false},{"warehouse_fo":"ЦФО","destination_fo":"ЦФО","orders":5,"is_local":true},` +
      `{"warehouse_fo":"ПФО","destination_fo":"ПФО","orders":3,"is_local":true},{"warehouse_fo":"ЮФО","destination_fo":"СКФО","orders":2,"is_local":true},` +
      `{"warehouse_fo":"ЦФО","destination_fo":"ПФО","orders":1,"is_local":false}],` +
      `"warnings":["Неизвестные склады (1) — заказы пропущены: Склад Марс","1 заказ без региона получателя — пропущен",` +
      `"1 заказ с зарубежных складов — исключён из ИЛ (расчёт по РФ-логистике)",` +
      `"Недостаточно данных для надёжного ИЛ — 19 заказов за период (рекомендуется ≥ 100)"]}`,
  );

  const first = await call(app, "save_localization_snapshot");
  assert.equal(first.body, `{"snapshot_id":1,"notifications_created":1,"notifications_critical_created":0}`);
  const again = await call(app, "save_localization_snapshot");
  assert.equal(again.body, `{"snapshot_id":1,"notifications_created":0,"notifications_critical_created":0}`);
  const notifications = JSON.parse((await call(app, "notifications_list", { unreadOnly: false })).body);
  assert.deepEqual(
    notifications.map(({ type, title, metadata_json }) => ({ type, title, metadata_json })),
    [{ type: "localization_warning", title: "ИЛ = 1,27", metadata_json: `{"il":1.2684,"prev_il":null,"period_end":"${today}","markup_pct":27}` }],
  );
  assert.match(notifications[0].created_at, /\+00:00$/);

  const overview = await call(app, "get_money_overview");
  assert.equal(
    overview.body,
    `{"period_from":"${monthAgo}","period_to":"${today}","total_klog_paid":500.0,"total_klog_ideal":350.0,"overspend":150.0,` +
      `"deliveries_total":9,"deliveries_classified":7,"deliveries_unknown_route":1,` +
      `"overspend_by_sku":[{"nm_id":202,"deliveries":2,"klog_paid":250.0,"klog_ideal":100.0,"overspend":150.0},{"nm_id":101,"deliveries":5,"klog_paid":250.0,"klog_ideal":250.0,"overspend":0.0}],` +
      `"overspend_by_route":[{"warehouse_fo":"ЦФО","destination_fo":"СФО","route_class":"transfer","deliveries":2,"klog_paid":250.0,"klog_ideal":100.0,"overspend":150.0},` +
      `{"warehouse_fo":"ЦФО","destination_fo":"ЦФО","route_class":"local","deliveries":5,"klog_paid":250.0,"klog_ideal":250.0,"overspend":0.0}],` +
      `"baseline_source":{"kind":"empirical","local_sample_count":5},` +
      `"warnings":["Маршрут не определён у 1 из 9 доставок — она не вошла в расчёт перерасхода (нет данных о регионе получателя).","1 доставка с некорректной стоимостью логистики пропущена."]}`,
  );
});

test("the stock commands of a vault without office stock", async () => {
  const app = await startApp({ env: { TZ } });
  const stockouts = await call(app, "evaluate_stockouts_now");
  assert.equal(
    stockouts.body,
    `{"burn_rates_total":0,"notifications_created":0,"notifications_critical_created":0,"burn_rates":[],` +
      `"warnings":["Нет данных в stocks_sizes_offices. Запустите «🔄 Обновить остатки по складам» во вкладке «Карта» или «План поставки»."]}`,
  );
  const distribution = await call(app, "get_warehouse_stock_distribution");
  assert.equal(
    distribution.body,
    `{"as_of_date":null,"total_stock":0,"warehouses_with_stock":0,"warehouses_total":111,"per_warehouse":[],"cells":[]}`,
  );
  const plan = await call(app, "get_supply_plan", { windowDays: null });
  assert.equal(
    plan.body,
    `{"window_days":60,"rows":[],"skus_planned":0,"warnings":["План поставки пуст: нет SKU одновременно с остатком и заказами за окно."]}`,
  );
  const refused = await call(app, "get_supply_plan", { windowDays: 4294967295 });
  assert.equal(refused.status, 400);
  assert.equal(refused.body, "Неверное значение windowDays: 4294967295");
});

const SIZES_TARGET = "/analytics/api/v2/stocks-report/products/sizes";
const authorizationOf = (request) =>
  Object.entries(request.headers).find(([name]) => name.toLowerCase() === "authorization")?.[1];

// An app whose profile holds the token "T" for `fake`, with `skus` known, and its event stream.
async function officeRunApp(fake, skus, env = {}) {
  const { app, database } = await startAppWithWbToken(fake, { env: { TZ, ...env } });
  sql(database, `INSERT INTO known_skus (nm_id, product_name) VALUES ${skus.map((nm) => `(${nm}, 'Товар ${nm}')`).join(", ")};`);
  return { app, database, events: await openEvents(app, "e2e-logistics") };
}

// The value of a successful asynchronous command; the office run's report with its duration 0.
async function valueOf({ app, events }, command) {
  const reply = await callAsPage(app, events, command);
  assert.equal(reply.ok, true, JSON.stringify(reply));
  if (typeof reply.value.duration_ms === "number") reply.value.duration_ms = 0;
  return reply.value;
}

test("the office stock run and the live distribution against the published answers", async () => {
  const fake = await startFakeWb({ args: ["--token", "T"] });
  const run = await officeRunApp(fake, [12, 11]);
  sql(run.database, `INSERT INTO stocks_sizes_offices (date, nm_id, office_name, stock_count_office) VALUES (${day(1)}, 11, 'Коледино', 5);`);
  const [today, start, yesterday] = sql(run.database, `SELECT ${day(0)}, ${day(14)}, ${day(1)};`).trim().split("|");

  const report = {
    skus_total: 2, skus_synced: 2, skus_failed: 0, rows_inserted: 6, raw_files_ok: 2, raw_files_failed: 0,
    cancelled: false, duration_ms: 0, warnings: [],
  };
  assert.deepEqual(await valueOf(run, "sync_office_stocks"), report);
  const sizes = (await fake.requests()).filter((request) => request.target === SIZES_TARGET);
  assert.deepEqual(
    sizes.map((request) => [request.method, authorizationOf(request), request.body]),
    [11, 12].map((nm) => [
      "POST",
      "Bearer T",
      `{"currentPeriod":{"end":"${today}","start":"${start}"},"includeOffice":true,"nmID":${nm},"orderBy":{"field":"avgOrders","mode":"asc"},"stockType":"wb"}`,
    ]),
  );
  const lines = run.events.logLines();
  for (const line of [
    "ℹ️  🏪 Logistics V2: синхронизация остатков по складам начата",
    "ℹ️  📦 Найдено 2 SKU в known_skus. Ожидаемое время: ~0 мин (7 сек × 2 SKU из-за WB rate-limit ~3 req/20 сек)",
    `ℹ️  📅 Период метрик: ${start} → ${today} (окно 14 дней)`,
    "ℹ️  ⏳ Пауза 7 сек (WB rate-limit) перед SKU 2/2",
  ]) {
    assert.ok(lines.includes(line), `${line}\n${lines.join("\n")}`);
  }
  const rawEntries = (nm) =>
    `wb_stocks_offices|v2|{"nm_id":${nm},"period_start":"${start}","period_end":"${today}","stock_type":"wb","include_office":true}`;
  const raw = () => sql(run.database, "SELECT endpoint, api_version, params_json FROM raw_index ORDER BY params_json;").trim();
  assert.equal(raw(), [rawEntries(11), rawEntries(12)].join("\n"));
  const byDate = () => sql(run.database, "SELECT date, COUNT(*) FROM stocks_sizes_offices GROUP BY date ORDER BY date;").trim();
  assert.equal(byDate(), `${yesterday}|1\n${today}|6`);

  // The same answers again: no new raw file, the copies still counted, yesterday's row still there.
  assert.deepEqual(await valueOf(run, "sync_office_stocks"), report);
  assert.equal(raw(), [rawEntries(11), rawEntries(12)].join("\n"));
  assert.equal(byDate(), `${yesterday}|1\n${today}|6`);

  const { cells, ...totals } = await valueOf(run, "get_warehouse_distribution_live");
  assert.deepEqual(totals, {
    as_of_date: today,
    total_stock: 20,
    warehouses_with_stock: 1,
    warehouses_total: 111,
    per_warehouse: [{ office_name: "Коледино", federal_district: "ЦФО", stock_units: 20, share_of_total_pct: 100 }],
  });
  assert.deepEqual(
    cells.map(({ nm_id, size_name, office_name, stock_units }) => [nm_id, size_name, office_name, stock_units]).sort(),
    [[11, "50", "Коледино", 50], [11, "<Общий по складу (nmID)>", "Коледино", 50], [12, "50", "Коледино", 50], [12, "<Общий по складу (nmID)>", "Коледино", 50]],
  );
  const offices = (await fake.requests()).filter((request) => request.target === "/analytics/api/v2/stocks-report/offices");
  assert.deepEqual(
    offices.map((request) => [request.method, authorizationOf(request), request.body, request.status]),
    [["POST", "Bearer T", `{"currentPeriod":{"start":"${start}","end":"${today}"},"stockType":"wb","skipDeletedNm":true}`, 200]],
  );
});

test("five SKUs within the published limit of the sizes report at a time scale of 0.01", async () => {
  const scaled = { QUILLON_TIME_SCALE: "0.01" };
  const fake = await startFakeWb({ limits: true, args: ["--token", "T"], env: scaled });
  const run = await officeRunApp(fake, [11, 12, 13, 14, 15], scaled);
  const report = await valueOf(run, "sync_office_stocks");
  assert.deepEqual([report.skus_synced, report.skus_failed, report.rows_inserted], [5, 0, 15]);
  const requests = await fake.requests();
  assert.deepEqual(requests.filter((request) => request.status === 429).map((request) => request.target), []);
  const arrivals = requests.filter((request) => request.target === SIZES_TARGET).map((request) => request.at_ms);
  assert.equal(arrivals.length, 5);
  // Three at once, then one per 20 s of the scaled time: a request comes at least (k - 2) × 20 s
  // after the one k before it, and never sooner than the run's 7-second pause after the one before.
  for (let later = 1; later < arrivals.length; later++) {
    assert.ok(arrivals[later] - arrivals[later - 1] >= 7_000, JSON.stringify(arrivals));
    for (let earlier = 0; earlier + 3 <= later; earlier++) {
      assert.ok(arrivals[later] - arrivals[earlier] >= (later - earlier - 2) * 20_000, JSON.stringify(arrivals));
    }
  }
});
