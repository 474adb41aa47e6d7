// The answer sender of the real binary: a process killed while its post is in flight never posts that
// answer again; the next start, with sending switched off meanwhile, shows the entry as unconfirmed
// (never as failed) with an audit row and a warning, and the review can then be answered by hand.
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterEach, test } from "node:test";
import { call, callAsPage, makeHome, openEvents, startApp, stopAll, stopApp } from "./harness.mjs";

const fakes = new Set();

afterEach(async () => {
  await stopAll();
  for (const fake of fakes) fake.kill("SIGTERM");
  fakes.clear();
});

async function startFake() {
  const child = spawn(process.env.QUILLON_FAKE_WB, ["--port", "0", "--token", "T"], { stdio: ["ignore", "pipe", "inherit"] });
  fakes.add(child);
  let out = "";
  const url = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error("fake_wb printed no address")), 10_000);
    child.stdout.on("data", (chunk) => {
      out += chunk;
      const match = /fake_wb listening on (http:\/\/127\.0\.0\.1:\d+)/.exec(out);
      if (match) {
        clearTimeout(timer);
        resolve(match[1]);
      }
    });
  });
  return { child, url };
}

async function fakeRequest(fake, path, body) {
  const answer = await fetch(fake.url + path, body === undefined ? {} : { method: "POST", body: JSON.stringify(body) });
  return answer.json();
}

const answerPosts = async (fake) =>
  (await fakeRequest(fake, "/__fake/requests")).filter(
    (r) => r.method === "POST" && r.target === "/feedbacks/api/v1/feedbacks/answer" && JSON.parse(r.body).id === "R5",
  );

async function until(what, check) {
  const deadline = Date.now() + 20_000;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

test("a send cut short by a crash is unconfirmed at the next start, never posted again, and answered by hand", async () => {
  const fake = await startFake();
  // The marketplace holds the answer far longer than the test lasts.
  await fakeRequest(fake, "/__fake/script", {
    method: "POST",
    role: "feedbacks",
    path: "/api/v1/feedbacks/answer",
    answers: [{ status: 204, delay_ms: 120000, repeat: 5 }],
  });
  const home = makeHome();
  const env = { QUILLON_WB_BASE_URL: fake.url };
  const data = join(home, "Documents", "Quillon", "data");

  // Sending on, through the settings command; the entry and the profile are written while no process runs.
  const first = await startApp({ home, env });
  const saved = await call(first, "save_response_settings", { settings: { auto_send_enabled: true, updated_at: "" } });
  assert.equal(saved.body, "null");
  await stopApp(first);
  writeFileSync(
    join(data, "user_profile.json"),
    JSON.stringify({
      sellers: [{ id: "seller_a", name: "a", marketplaces: { wildberries: { token: "T", last_validated: null, active: true, additional_params: {} } } }],
      spreadsheet_id: null,
    }),
  );
  execFileSync("sqlite3", [
    join(data, "primary.db"),
    "INSERT INTO response_queue (review_id, rule_id, template_id, rendered_text, scheduled_at, status, created_at) " +
      "VALUES ('R5', 2, 1, 'Спасибо, Анна!', '2026-01-01T00:00:00+00:00', 'pending', '2026-01-01T00:00:00+00:00')",
  ]);

  const crashing = await startApp({ home, env });
  await until("the post of R5", async () => (await answerPosts(fake)).length === 1);
  await stopApp(crashing, "SIGKILL");
  execFileSync("sqlite3", [join(data, "primary.db"), "UPDATE response_settings SET auto_send_enabled = 0"]);

  // The start settles the entry before it serves anything.
  const next = await startApp({ home, env });
  const queue = JSON.parse((await call(next, "list_response_queue", {})).body);
  assert.deepEqual(
    queue.map((entry) => [entry.status, entry.error]),
    [["unconfirmed", "Отправка прервана: неизвестно, получил ли маркетплейс ответ. Проверьте отзыв и при необходимости ответьте вручную."]],
  );
  const audit = JSON.parse((await call(next, "list_response_audit", {})).body);
  assert.deepEqual(
    audit.map((row) => [row.review_id, row.action, row.actor]),
    [["R5", "unconfirmed", "system"]],
  );
  const notifications = JSON.parse((await call(next, "notifications_list", { unreadOnly: false })).body);
  assert.deepEqual(
    notifications.map((n) => [n.type, n.severity, n.action_url]),
    [["response_unconfirmed", "warning", "/monitoring?tab=reputation&review=R5"]],
  );
  // Several more passes of the loop go by (60 s scaled down); none posts R5 again.
  await new Promise((resolve) => setTimeout(resolve, 500));
  assert.equal((await answerPosts(fake)).length, 1);

  // Having checked the review, the merchant answers it by hand; nothing holds the answer back.
  await fakeRequest(fake, "/__fake/reset", {});
  const events = await openEvents(next, "e2e-responses");
  const answered = await callAsPage(next, events, "send_review_answer", { reviewId: "R5", answerText: "Спасибо!" });
  assert.equal(answered.ok, true, JSON.stringify(answered));
  assert.deepEqual(answered.value, { sent: true, review_id: "R5", answer_text: "Спасибо!", error: null });
  assert.equal((await answerPosts(fake)).length, 1);
  events.close();
});
