// Runs started back to back through the real `quillon --headless` against the standalone fake
// marketplace in its enforcing mode: a full synchronisation, a 3-day interval run and a one-day run
// with its compliance and reputation passes. Each run builds a client of its own; the published
// limits hold for the seller's account, so the endpoint buckets must carry over from one run to the
// next and no run may meet a 429.
import assert from "node:assert/strict";
import { afterEach, test } from "node:test";
import { callAsPage, localDay, openEvents, startAppWithWbToken, startFakeWb, stopAll } from "./harness.mjs";

afterEach(stopAll);

// The app and the fake share a time scale of their own here: slow enough that the few milliseconds
// between one run's end and the next run's first requests count for little against the limits'
// intervals (at 0.005 a minute is 300 ms), so that a bucket that forgot its last request is caught.
const env = { QUILLON_TIME_SCALE: "0.005" };

test("a full sync, a 3-day run and a one-day run with both passes, back to back, meet no 429", async () => {
  const fake = await startFakeWb({ limits: true, args: ["--token", "T"], env });
  const { app } = await startAppWithWbToken(fake, { env });
  const events = await openEvents(app, "e2e-pacing");
  const runs = [
    ["sync_data", { loadSizes: false }],
    ["sync_data_range", { dateFrom: localDay(3), dateTo: localDay(1), options: null }],
    ["sync_data_range", { dateFrom: localDay(1), dateTo: localDay(1), options: { load_compliance: true, load_reputation: true } }],
  ];
  for (const [command, args] of runs) {
    const reply = await callAsPage(app, events, command, args);
    assert.deepEqual([reply.ok, reply.value], [true, "OK"], `${command}: ${JSON.stringify(reply)}`);
  }
  const requests = await fake.requests();
  const refused = requests.filter((request) => request.status === 429).map((request) => request.target);
  assert.deepEqual(refused, []);
  // The compliance pass asked the one published method for both reports.
  const reports = requests.filter((request) => request.target.includes("/api/v1/analytics/warehouse-measurements"));
  assert.deepEqual(reports.map((request) => [new URLSearchParams(request.query).get("tab"), request.status]), [
    ["penalty", 200],
    ["measurement", 200],
  ]);
  events.close();
});
