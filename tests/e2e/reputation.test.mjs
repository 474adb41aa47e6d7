// The reputation sync through the real `quillon --headless` against the standalone fake
// marketplace in its enforcing mode: one run over the default fixtures answers its counts, meets no
// 429 and leaves its reviews and notifications for the reading commands, while the new-items flag
// answers from the marketplace; the flag is false for both without a connection, after a refusal
// and after a failure. Time runs at QUILLON_TIME_SCALE from the test's environment.
import assert from "node:assert/strict";
import { afterEach, test } from "node:test";
import { call, callAsPage, openEvents, startApp, startAppWithWbToken, startFakeWb, stopAll } from "./harness.mjs";

afterEach(stopAll);

const noNews = { has_new_feedbacks: false, has_new_questions: false };


test("a reputation run stores, announces and lists the unanswered reviews", async () => {
  const fake = await startFakeWb({ limits: true, args: ["--token", "T"] });
  const { app } = await startAppWithWbToken(fake);
  const events = await openEvents(app, "e2e-reputation");
  const run = callAsPage(app, events, "sync_reputation_now");
  const flag = await callAsPage(app, events, "get_reputation_polling_flag");
  assert.deepEqual(flag.value, { has_new_feedbacks: false, has_new_questions: true });

  const reply = await run;
  assert.equal(reply.ok, true, JSON.stringify(reply));
  const { elapsed_ms: elapsed, response_engine: engine, ...counts } = reply.value;
  assert.ok(Number.isInteger(elapsed) && elapsed >= 0);
  assert.deepEqual(counts, {
    reviews_unanswered: { fetched: 3, inserted: 3 },
    reviews_answered: { fetched: 1, inserted: 1 },
    questions_unanswered: { fetched: 1, inserted: 1 },
    questions_answered: { fetched: 1, inserted: 1 },
    rating_snapshot: { from_api: true, valuation: 4.7, feedbacks_count: 120, avg_from_db: 3.25, count_from_db: 4 },
    notifications_created: 2,
    notifications_critical_created: 1,
    warnings: [],
  });
  assert.deepEqual(engine.warnings, []);
  const alert = await events.until((event) => event.name === "reputation_critical_alerts_created");
  assert.deepEqual(alert.data, { count: 1, source: "manual_sync" });
  assert.ok(events.logLines().includes("✅ 📬 Reputation sync завершён успешно"), events.logLines().join("\n"));

  const requests = (await fake.requests()).filter((request) => request.role === "feedbacks");
  assert.deepEqual(
    requests.filter((request) => !request.target.includes("new-feedbacks")).map((request) => request.target.split("?")[0]),
    [
      "/feedbacks/api/v1/feedbacks",
      "/feedbacks/api/v1/feedbacks",
      "/feedbacks/api/v1/questions",
      "/feedbacks/api/v1/questions",
      "/feedbacks/api/common/v1/rating",
    ],
  );
  assert.deepEqual(requests.filter((request) => request.status === 429), []);

  const reviews = await call(app, "list_reviews", { filter: { is_answered: false } });
  assert.equal(reviews.status, 200, reviews.body);
  assert.deepEqual(JSON.parse(reviews.body).map((row) => row.id).sort(), ["fb-1star", "fb-2star", "fb-5star"]);
  const notifications = await call(app, "notifications_list", { unreadOnly: false });
  assert.equal(notifications.status, 200, notifications.body);
  assert.deepEqual(
    JSON.parse(notifications.body).map((row) => `${row.type}|${row.severity}|${row.source_id}`).sort(),
    ["review_1star|critical|fb-1star", "review_2star|warning|fb-2star"],
  );
  events.close();
});

test("the new-items flag is false for both without a connection, after a refusal and after a failure", async () => {
  const fake = await startFakeWb({ args: ["--token", "T"] });
  const flagRequests = async () =>
    (await fake.requests()).filter((request) => request.target.includes("/api/v1/new-feedbacks-questions")).length;

  const unconnected = await startApp({ env: { QUILLON_WB_BASE_URL: fake.base } });
  const unconnectedEvents = await openEvents(unconnected, "e2e-flag-none");
  assert.deepEqual((await callAsPage(unconnected, unconnectedEvents, "get_reputation_polling_flag")).value, noNews);
  assert.equal(await flagRequests(), 0);
  unconnectedEvents.close();

  const { app: refused } = await startAppWithWbToken(fake, { token: "not-the-token" });
  const refusedEvents = await openEvents(refused, "e2e-flag-401");
  assert.deepEqual((await callAsPage(refused, refusedEvents, "get_reputation_polling_flag")).value, noNews);
  assert.equal(await flagRequests(), 1);
  refusedEvents.close();

  await fake.script({
    method: "GET",
    role: "feedbacks",
    path: "/api/v1/new-feedbacks-questions",
    answers: [{ status: 500, body: "down", repeat: 4 }],
  });
  const { app: failing } = await startAppWithWbToken(fake);
  const failingEvents = await openEvents(failing, "e2e-flag-500");
  assert.deepEqual((await callAsPage(failing, failingEvents, "get_reputation_polling_flag")).value, noNews);
  assert.equal(await flagRequests(), 5);  // the first attempt and its three retries
  failingEvents.close();
});
