// The compliance command through the real `quillon --headless` against the standalone fake
// marketplace in its enforcing mode: one run over the default fixtures (the published examples)
// answers its counts, logs its lines and alert event, meets no 429, and leaves its rows, with the
// examples' values, and notifications for the reading commands. Time runs at QUILLON_TIME_SCALE from the test's environment.
import assert from "node:assert/strict";
import { afterEach, test } from "node:test";
import { call, callAsPage, openEvents, startAppWithWbToken, startFakeWb, stopAll } from "./harness.mjs";

afterEach(stopAll);

async function appWithToken(fake) {
  const { app } = await startAppWithWbToken(fake);
  return { app, events: await openEvents(app, "e2e-compliance") };
}

const period = {
  dateFromIso: "2025-05-01T00:00:00Z",
  dateToIso: "2025-06-30T00:00:00Z",
  dateFromYmd: "2025-05-01",
  dateToYmd: "2025-06-30",
};

test("a compliance run stores, announces and lists the period's charges", async () => {
  const fake = await startFakeWb({ limits: true, args: ["--token", "T"] });
  const { app, events } = await appWithToken(fake);
  const reply = await callAsPage(app, events, "sync_compliance_now", period);
  assert.equal(reply.ok, true, JSON.stringify(reply));
  const { elapsed_ms: elapsed, ...counts } = reply.value;
  assert.ok(Number.isInteger(elapsed) && elapsed >= 0);
  assert.deepEqual(counts, {
    fetched: [
      { endpoint: "wb_penalties", fetched: 3, inserted: 3 },
      { endpoint: "wb_warehouse_measurements", fetched: 2, inserted: 2 },
      { endpoint: "wb_deductions", fetched: 1, inserted: 1 },
      { endpoint: "wb_goods_labeling", fetched: 1, inserted: 1 },
      { endpoint: "wb_antifraud_orders", fetched: 1, inserted: 1 },
    ],
    notifications_created: 6,
    notifications_critical_created: 2,
    warnings: [],
  });

  const lines = events.logLines();
  const start = lines.indexOf("ℹ️  ⚖️ Запуск синхронизации compliance…");
  assert.ok(start >= 0, lines.join("\n"));
  const run = lines.slice(start, start + 13);
  assert.deepEqual(run.slice(0, 11), [
    "ℹ️  ⚖️ Запуск синхронизации compliance…",
    "ℹ️  ⚖️ Загрузка штрафов за габариты…",
    "ℹ️  ⚖️ Получено 3 штрафа",
    "ℹ️  📏 Загрузка замеров склада…",
    "ℹ️  📏 Получено 2 замера",
    "ℹ️  🔄 Загрузка удержаний за подмены…",
    "ℹ️  🔄 Получено 1 удержание",
    "ℹ️  🏷️ Загрузка штрафов за маркировку…",
    "ℹ️  🏷️ Получено 1 запись",
    "ℹ️  🚨 Загрузка антифрод-инцидентов…",
    "ℹ️  🚨 Получено 1 запись",
  ]);
  assert.match(run[11], /^ℹ️ {2}✅ Compliance sync завершён за \d+,\dс — 6 нотификаций, 0 предупреждений$/);
  assert.equal(run[12], "✅ ⚖️ Compliance sync завершён успешно");
  const alert = await events.until((event) => event.name === "compliance_critical_alerts_created");
  assert.deepEqual(alert.data, { count: 2, source: "manual_sync" });

  const requests = (await fake.requests()).filter((request) => request.role === "analytics");
  const tabOf = (request) => new URLSearchParams(request.query).get("tab");
  assert.deepEqual(
    requests.map((request) => [request.target.split("?")[0], tabOf(request), request.status]),
    [
      ["/analytics/api/v1/analytics/warehouse-measurements", "penalty", 200],
      ["/analytics/api/v1/analytics/warehouse-measurements", "measurement", 200],
      ["/analytics/api/analytics/v1/deductions", null, 200],
      ["/analytics/api/v1/analytics/goods-labeling", null, 200],
      ["/analytics/api/v1/analytics/antifraud-details", null, 200],
    ],
  );
  for (const request of requests) assert.equal(request.headers.Authorization ?? request.headers.authorization, "T");

  const penalties = await call(app, "list_penalties", { dateFrom: "2025-05-01", dateTo: "2025-06-30" });
  assert.equal(penalties.status, 200, penalties.body);
  assert.deepEqual(JSON.parse(penalties.body).map((row) => row.dim_id).sort(), [96989876, 97079587, 98151405]);
  // The rows hold the published examples' values.
  const suits = JSON.parse(penalties.body).find((row) => row.dim_id === 98151405);
  assert.deepEqual(
    [suits.nm_id, suits.subject_name, suits.prc_over, suits.width_sup, suits.dt_bonus, suits.is_valid_dt, suits.penalty_amount],
    [9234567890, "Костюмы спортивные", 130.71, 30, "2025-06-02T00:00:00Z", "2025-05-29T13:35:57Z", 449.83],
  );
  const measurements = await call(app, "list_warehouse_measurements", { dateFrom: "2025-01-01", dateTo: "2025-12-31" });
  assert.equal(measurements.status, 200, measurements.body);
  assert.deepEqual(
    JSON.parse(measurements.body)
      .map((row) => [row.dim_id, row.nm_id, row.subject_name, row.volume, row.width, row.length, row.height, row.dt])
      .sort(),
    [
      [4983331, 9234567089, "", 16.25, 26, 25, 25, "2025-06-05T00:00:00Z"],
      [86840305, 9234560789, "", 39.2, 66, 54, 11, "2025-04-01T00:06:00Z"],
    ],
  );
  const notifications = await call(app, "notifications_list", { unreadOnly: false });
  assert.equal(notifications.status, 200, notifications.body);
  assert.deepEqual(
    JSON.parse(notifications.body).map((row) => `${row.type}|${row.severity}|${row.source_id}`).sort(),
    [
      "antifraud|info|week|2023-08-23|2023-08-29",
      "deduction|warning|2025-06-02T00:00:00Z|544454|26624352356|123333223",
      "goods_labeling|critical|2024-03-26T01:00:00Z|49434732|17346434621|18484008",
      "penalty|critical|96989876",
      "penalty|warning|97079587",
      "penalty|warning|98151405",
    ],
  );
  events.close();
});
