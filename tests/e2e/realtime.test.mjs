// Today's live view through the real `quillon --headless` and the page's own client, in Moscow
// time: the answer arrives as `ipc_reply` with every key in order, and a second call at once comes
// from the cache without another orders request to the fake marketplace.
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterEach, test } from "node:test";
import { launchBrowser, makeHome, openWithClient, startApp, startFakeWb, stopAll } from "./harness.mjs";

afterEach(stopAll);

const KEYS = [
  "fetched_at", "orders_today", "orders_value_rub", "cancelled_today", "predicted_buyouts_rub",
  "predicted_profit_rub", "vs_last_week_pct", "by_hour", "baseline_by_hour", "yesterday_by_hour",
  "baseline_days", "tempo_pct", "forecast", "ad_today", "by_sku_top", "data_quality",
];

test("the live view answers once from the marketplace, then from its cache", async () => {
  const fake = await startFakeWb({ args: ["--token", "T"] });
  const home = makeHome();
  // An older installation's profile in the working folder is copied into the new vault at start.
  const cwd = join(home, "cwd");
  mkdirSync(cwd, { recursive: true });
  const connection = { token: "T", last_validated: null, active: true, additional_params: {} };
  const profile = { sellers: [{ id: "seller_1", name: "Магазин", marketplaces: { wildberries: connection } }], spreadsheet_id: "" };
  writeFileSync(join(cwd, "user_profile.json"), JSON.stringify(profile));
  // Moscow has kept +03:00 all year since 2014, so today's date there is known from UTC.
  const moscowDayFrom = () => new Date(Date.now() + (3 * 3600 - 14 * 86400) * 1000).toISOString().slice(0, 10);
  const dayFromBefore = moscowDayFrom();
  const app = await startApp({ home, cwd, env: { QUILLON_WB_BASE_URL: fake.base, TZ: "Europe/Moscow" } });
  const page = await openWithClient(await launchBrowser(), app);

  const first = await page.evaluate(() => window.quillon.invoke("get_realtime_today", {}));
  assert.deepEqual(Object.keys(first), KEYS);
  assert.equal(first.by_hour.length, 24);
  assert.deepEqual(first.by_hour.map((bucket) => bucket.hour), [...Array(24).keys()]);
  assert.deepEqual(Object.keys(first.data_quality), ["skus_with_low_history", "warning", "cache_age_seconds"]);
  assert.equal(first.data_quality.cache_age_seconds, 0);
  assert.match(first.fetched_at, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{3}|\.\d{6}|\.\d{9})?\+03:00$/);

  const second = await page.evaluate(() => window.quillon.invoke("get_realtime_today", {}));
  assert.equal(second.fetched_at, first.fetched_at);
  const requests = await fake.requests();
  const orders = requests.filter((r) => r.target.startsWith("/statistics/api/v1/supplier/orders"));
  assert.equal(orders.length, 1, JSON.stringify(requests.map((r) => r.target)));
  assert.equal(orders[0].headers.Authorization, "T");
  const dayFrom = new URLSearchParams(orders[0].query).get("dateFrom");
  assert.ok([dayFromBefore, moscowDayFrom()].includes(dayFrom), dayFrom);
  assert.equal(new URLSearchParams(orders[0].query).get("flag"), "0");
});
