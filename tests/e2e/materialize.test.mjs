// The materialisation through the real binary, on a fresh vault: an empty raw store rebuilds nothing
// and still takes its safety snapshot; a class outside the eleven is refused.
import assert from "node:assert/strict";
import { afterEach, test } from "node:test";
import { call, startApp, stopAll } from "./harness.mjs";

afterEach(stopAll);

const classes = [
  "financial_reports", "orders_geo", "campaign_stats", "analytics", "stocks_products", "supplies",
  "wb_penalties", "wb_warehouse_measurements", "wb_deductions", "wb_goods_labeling", "wb_antifraud_orders",
];

test("materialize_from_raw on a fresh vault skips every class after its snapshot", async () => {
  const app = await startApp();
  const answer = await call(app, "materialize_from_raw", { classes: null, sellerId: null });
  assert.equal(answer.status, 200, answer.body);
  const report = JSON.parse(answer.body);
  assert.deepEqual(report.per_class.map((stats) => [stats.class, stats.skipped_empty, stats.errors]),
                   classes.map((name) => [name, true, []]));
  assert.match(report.snapshot_id, /^auto_pre_materialize_\d{8}T\d{6}(_\d+)?$/);
  assert.deepEqual([report.snapshot_error, report.normalized_metrics_recomputed, report.total_errors], [null, false, 0]);
});

test("materialize_from_raw refuses a class outside the eleven", async () => {
  const app = await startApp();
  const answer = await call(app, "materialize_from_raw", { classes: ["bogus"] });
  assert.equal(answer.status, 400);
  assert.ok(answer.body.startsWith(
    "invalid args `classes` for command `materialize_from_raw`: unknown variant `bogus`, expected one of `financial_reports`, "),
    answer.body);
});
