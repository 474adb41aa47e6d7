// The full synchronisation through the real `quillon --headless` against the standalone fake
// marketplace in its enforcing mode: the token connected on an empty vault, one `sync_data` with
// sizes, and the gaps, which it does not fill (its row has no dates). Time runs at
// QUILLON_TIME_SCALE from the test's environment.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { afterEach, test } from "node:test";
import { call, makeHome, openEvents, startApp, startFakeWb, stopAll, stopApp } from "./harness.mjs";

afterEach(stopAll);

const sql = (database, query) => execFileSync("sqlite3", [database, query], { encoding: "utf8" }).trim();

async function replyOf(app, events, command, args) {
  const started = await call(app, command, args, { "X-Quillon-Page": events.page });
  if (started.status === 200) return { ok: true, value: JSON.parse(started.body) };
  assert.equal(started.status, 202, started.body);
  return events.reply(JSON.parse(started.body).call);
}

// What the default fixtures give one full synchronisation: key columns of every table it writes.
const golden = {
  "SELECT count(*) FROM normalized_metrics": "6",
  "SELECT group_concat(DISTINCT nm_id) FROM stocks_products": "123456789",
  "SELECT count(*) || '|' || group_concat(DISTINCT nm_id) FROM stocks_sizes_offices": "3|123456789",
  "SELECT count(*) || '|' || min(advert_id) || '|' || max(advert_id) FROM campaign_stats": "8|22161678|28449281",
  "SELECT count(*) FROM analytics": "45",
  "SELECT count(*) FROM financial_reports": "3",
  "SELECT count(*) || '|' || group_concat(DISTINCT date) FROM orders": "1|2025-03-01",
  // The fixture's orders are of another day than yesterday, so none is kept.
  "SELECT count(*) FROM orders_geo": "0",
};

test("connect, one full synchronisation with sizes, and gaps still on a cold start", async () => {
  const fake = await startFakeWb({ limits: true, args: ["--token", "T"] });
  const home = makeHome();
  const app = await startApp({ home, env: { QUILLON_WB_BASE_URL: fake.base } });
  const events = await openEvents(app, "e2e-full-sync");
  const connected = await replyOf(app, events, "connect_wildberries", { token: "T" });
  assert.deepEqual([connected.ok, connected.value], [true, true], JSON.stringify(connected));
  const synced = await replyOf(app, events, "sync_data", { loadSizes: true });
  assert.deepEqual([synced.ok, synced.value], [true, "OK"], JSON.stringify(synced));
  const gaps = await replyOf(app, events, "get_sync_gaps", {});
  assert.equal(gaps.value.cold_start, true, JSON.stringify(gaps));

  const requests = await fake.requests();
  assert.deepEqual(requests.filter((request) => request.status === 429).map((request) => request.target), []);
  for (const request of requests) {
    const authorization = Object.entries(request.headers).find(([name]) => name.toLowerCase() === "authorization")?.[1];
    assert.ok(authorization === "T" || authorization === "Bearer T", `${request.target}: ${authorization}`);
  }
  events.close();
  await stopApp(app);
  const database = join(home, "Documents", "Quillon", "data", "primary.db");
  assert.equal(
    sql(database, "SELECT status || '|' || message || '|' || ifnull(date_from, 'NULL') || '|' || ifnull(date_to, 'NULL') FROM sync_log"),
    "success|OK|NULL|NULL",
  );
  for (const [query, expected] of Object.entries(golden)) assert.equal(sql(database, query), expected, query);
  assert.equal(sql(database, "SELECT count(*) FROM raw_index"), "0");
});
