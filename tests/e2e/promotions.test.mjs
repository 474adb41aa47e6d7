// The promotions synchronisation through the real `quillon --headless` against the standalone fake
// marketplace's default calendar: the answer, its six progress events, and the two lists after it.
import assert from "node:assert/strict";
import { afterEach, test } from "node:test";
import { call, callAsPage, openEvents, startAppWithWbToken, startFakeWb, stopAll } from "./harness.mjs";

afterEach(stopAll);

test("sync_wb_promotions downloads, analyses and stores the calendar", async () => {
  const fake = await startFakeWb({ args: ["--token", "T"] });
  const { app } = await startAppWithWbToken(fake);
  const events = await openEvents(app, "e2e-promotions");
  const saved = await call(app, "save_product_attribute", {
    nmId: 162579635, productName: "", attributeKey: "cost_price", value: 500, unit: "", description: "", date: "", wbSupplyId: null,
  });
  assert.equal(saved.status, 200, saved.body);

  const reply = await callAsPage(app, events, "sync_wb_promotions");
  assert.equal(reply.ok, true, JSON.stringify(reply));
  const { elapsed_ms, ...counts } = reply.value;
  assert.equal(typeof elapsed_ms, "number");
  assert.deepEqual(counts, {
    promotions_total: 1, promotions_regular: 1, promotions_auto: 0, products_analyzed: 1, products_undefined_cost_price: 0,
    raw_blobs_written: 4, raw_blobs_failed: 0, auto_skipped_nomenclatures: 0, warnings: [],
  });
  for (const [stage, index] of [["promotions_list", 0], ["promotions_list", 0], ["details", 0], ["details", 1], ["nomenclatures", 1], ["done", 1]]) {
    await events.until((event) => event.name === "promotion_sync_progress" && event.data.stage === stage && event.data.current_idx === index);
  }

  const promotions = JSON.parse((await call(app, "list_wb_promotions", {})).body);
  assert.equal(promotions.length, 1);
  assert.equal(promotions[0].promo_id, 123);
  assert.equal(promotions[0].name, "ХИТЫ ГОДА");
  const products = JSON.parse((await call(app, "list_wb_promotion_products", { promoId: 123 })).body);
  assert.equal(products.length, 1);
  const { computed_at, raw_ref_sha, ...product } = products[0];
  assert.match(raw_ref_sha, /^[0-9a-f]{64}$/);
  assert.deepEqual(product, {
    promo_id: 123, nm_id: 162579635, in_action: true, current_price: 1500, plan_price: 1000, current_discount_pct: 15,
    plan_discount_pct: 34, currency_code: "RUB", cost_price: 500, cost_price_source: "attribute", current_commission_pct: 22,
    current_profit_per_unit: 580, promo_profit_per_unit: 220, profit_delta_per_unit: -360,
    margin_pct_current: 38.666666666666664, margin_pct_promo: 22, abc_class: null, orders_30d: 0, verdict: "profitable",
    recommendation: "Маржа сохраняется (+220 ₽/шт). РЕКОМЕНДУЕМ УЧАСТВОВАТЬ.", seller_id: 1,
  });
});
