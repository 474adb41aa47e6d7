// The dashboard load and the account balance through the real `quillon --headless`: both answer
// 202 at once and their results arrive as `ipc_reply` on the event stream; the balance asks the
// fake finance host once a minute, and a second call within the minute (a page reload) is answered
// without asking, with the balance fetched first and its time.
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterEach, test } from "node:test";
import { callAsPage, makeHome, openEvents, startApp, startFakeWb, stopAll } from "./harness.mjs";

afterEach(stopAll);

test("the balance comes from the finance host once a minute; the dashboard reads the empty vault", async () => {
  const fake = await startFakeWb({ args: ["--token", "T"] });
  const home = makeHome();
  const cwd = join(home, "cwd");
  mkdirSync(cwd, { recursive: true });
  const connection = { token: "T", last_validated: null, active: false, additional_params: {} };
  const profile = { sellers: [{ id: "seller_1", name: "Магазин", marketplaces: { wildberries: connection } }], spreadsheet_id: "" };
  writeFileSync(join(cwd, "user_profile.json"), JSON.stringify(profile));
  // Unscaled time: the second call comes well within the limit's minute.
  const app = await startApp({ home, env: { QUILLON_WB_BASE_URL: fake.base, QUILLON_TIME_SCALE: "1" } });
  const events = await openEvents(app, "e2e-dashboard-balance");
  try {
    const balance = await callAsPage(app, events, "get_account_balance", {});
    assert.deepEqual(balance.ok, true, JSON.stringify(balance));
    assert.deepEqual(balance.value, { currency: "RUB", current: 10196.21, for_withdraw: 6395.8 });
    const again = await callAsPage(app, events, "get_account_balance", {});
    assert.equal(again.ok, true, JSON.stringify(again));
    const { fetched_at: fetchedAt, ...figures } = again.value;
    assert.deepEqual(figures, balance.value);
    assert.ok(Math.abs(Date.parse(fetchedAt) - Date.now()) < 60_000, fetchedAt);
    const asked = (await fake.requests()).filter((request) => request.target.endsWith("/api/v1/account/balance"));
    assert.deepEqual(asked.map((request) => request.status), [200]);

    const dashboard = await callAsPage(app, events, "load_dashboard_data", { dateFrom: null, dateTo: null, skuId: null });
    assert.equal(dashboard.ok, true, JSON.stringify(dashboard));
    assert.deepEqual(dashboard.value, { normalized_metrics: [], unique_skus: [], date_range: { min: "", max: "" } });
  } finally {
    events.close();
  }
});
