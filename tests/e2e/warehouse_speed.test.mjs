// The warehouse-speed refresh through the real `quillon --headless` against the standalone fake
// marketplace as the public card host: one run over the seeded catalogue for three SKUs, its events
// on the stream, the card requests in catalogue order, and the report of the stored run.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { afterEach, test } from "node:test";
import { call, callAsPage, makeHome, openEvents, startApp, startFakeWb, stopAll, stopApp } from "./harness.mjs";

afterEach(stopAll);

const sql = (database, query) => execFileSync("sqlite3", [database, query], { encoding: "utf8" }).trim();

test("a refresh polls every destination for three SKUs and its report ranks the warehouses", async () => {
  const fake = await startFakeWb();
  const home = makeHome();
  const env = { QUILLON_WB_PUBLIC_BASE_URL: `${fake.base}/public` };
  const database = join(home, "Documents", "Quillon", "data", "primary.db");
  await stopApp(await startApp({ home, env }));
  sql(database, "INSERT INTO known_skus (nm_id, product_name) VALUES (1001, 'Платье'), (1002, 'Юбка'), (1003, 'Шарф');");
  const catalogue = sql(database, "SELECT dest_id FROM wb_dest_catalog ORDER BY region_id, dest_id;").split("\n");

  const app = await startApp({ home, env });
  const events = await openEvents(app, "e2e-warehouse-speed");
  const reply = await callAsPage(app, events, "start_warehouse_speed_refresh");
  assert.deepEqual(
    { ok: reply.ok, value: reply.value },
    { ok: true, value: { refresh_id: 0, skus_total: 3, dests_total: 69, estimated_total_steps: 69 } },
  );

  const completed = await events.until((event) => event.name === "wb_speed_refresh_completed");
  assert.equal(completed.data.status, "completed");
  assert.equal(completed.data.requests_sent, 69);
  assert.equal(completed.data.requests_failed, 0);
  assert.equal(completed.data.snapshots_inserted, 207);
  const isProgress = (stage, test = () => true) => (event) =>
    event.name === "wb_speed_refresh_progress" && event.data.stage === stage && test(event.data);
  for (let step = 1; step <= 69; step++) {
    const polling = await events.until(isProgress("polling_destinations", (data) => data.current_step === step));
    assert.equal(polling.data.refresh_id, completed.data.refresh_id);
  }
  const done = await events.until(isProgress("done"));
  assert.match(done.data.message, /^Готово: 69 запросов, 207 snapshots сохранено за \d+,\dс$/);

  const cards = (await fake.requests()).filter((request) => request.role === "public");
  assert.equal(cards.length, 69);
  assert.deepEqual(
    cards.map((request) => /&dest=(-?\d+)&/.exec(request.query)[1]),
    catalogue,
  );
  assert.ok(cards.every((request) => request.query.endsWith("&nm=1001;1002;1003")));

  const report = await call(app, "get_warehouse_speed_report_v2", {});
  assert.equal(report.status, 200, report.body);
  const { per_warehouse, region_coverage, refresh } = JSON.parse(report.body);
  assert.equal(refresh.status, "completed");
  assert.deepEqual(
    per_warehouse.map(({ wh_id, recommended_priority, avg_time2_hours, total_qty, coverage_dests }) => [
      wh_id, recommended_priority, avg_time2_hours, total_qty, coverage_dests,
    ]),
    [
      [507, 10, 14, 552, 69],
      [117986, 5, 35, 621, 69],
    ],
  );
  assert.equal(per_warehouse[1].combined_delivery_hours, 83);
  assert.equal(per_warehouse[1].top_choice_rate, 0.5);
  assert.deepEqual(region_coverage.map((row) => [row.region_id, row.tier]), Array.from({ length: 12 }, (_, i) => [i + 1, "fast"]));
  assert.equal(region_coverage[0].message, "✅ Москва: локальный склад «Коледино» обслуживает за 14ч.");
  assert.equal(region_coverage[0].samples, 15);
  assert.equal(
    region_coverage[3].message,
    "✅ Северо-Западный ФО: «Коледино» из ФО «ЦФО» обслуживает за 14ч — быстро, хоть и трансфер.",
  );
});
