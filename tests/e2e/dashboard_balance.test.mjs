// The dashboard load and the account balance through the real `quillon --headless`: both answer
// 202 at once and their results arrive as `ipc_reply` on the event stream; the balance asks the
// fake finance host, which allows one request a minute.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { request as httpRequest } from "node:http";
import { dirname, join } from "node:path";
import { afterEach, test } from "node:test";
import { call, makeHome, startApp, stopAll } from "./harness.mjs";

const FAKE_WB = process.env.QUILLON_FAKE_WB ?? join(dirname(process.env.QUILLON_BIN), "..", "tests", "fakes", "fake_wb");

let fake;
afterEach(async () => {
  await stopAll();
  if (fake) fake.kill("SIGTERM");
  fake = undefined;
});

/** Starts the fake marketplace, which takes only the token "T"; resolves with its address. */
function startFake() {
  fake = spawn(FAKE_WB, ["--token", "T"], { stdio: ["ignore", "pipe", "inherit"] });
  return new Promise((resolve, reject) => {
    let out = "";
    fake.stdout.on("data", (chunk) => {
      out += chunk;
      const match = /listening on (http:\/\/127\.0\.0\.1:\d+)/.exec(out);
      if (match) resolve(match[1]);
    });
    fake.on("exit", (code) => reject(new Error(`fake_wb exited with ${code}`)));
  });
}

/** The event stream of the app; `reply(id)` resolves with the `ipc_reply` of that call. */
const PAGE = "e2e-dashboard-balance";

function openEvents(app) {
  const replies = new Map();
  const waiting = new Map();
  let buffer = "";
  const stream = httpRequest(new URL(`/events?page=${PAGE}`, app.origin), { headers: { Cookie: app.cookie }, agent: false }, (response) => {
    response.setEncoding("utf8");
    response.on("data", (chunk) => {
      buffer += chunk;
      let end;
      while ((end = buffer.indexOf("\n\n")) !== -1) {
        const block = buffer.slice(0, end);
        buffer = buffer.slice(end + 2);
        if (!/^event: ipc_reply$/m.test(block)) continue;
        const data = JSON.parse(block.split("\n").filter((line) => line.startsWith("data: ")).map((line) => line.slice(6)).join("\n"));
        replies.set(data.call, data);
        waiting.get(data.call)?.(data);
      }
    });
  });
  stream.on("error", () => {});
  stream.end();
  return {
    reply: (id) => (replies.has(id) ? Promise.resolve(replies.get(id)) : new Promise((resolve) => waiting.set(id, resolve))),
    close: () => stream.destroy(),
  };
}

/** The answer as `ipc_reply` gives it, also when it came at once in the response. */
async function invokeAsync(app, events, command, args) {
  const started = await call(app, command, args, { "X-Quillon-Page": PAGE });
  if (started.status === 200) return { ok: true, value: JSON.parse(started.body) };
  if (started.status === 400) return { ok: false, error: started.body };
  assert.equal(started.status, 202, started.body);
  return events.reply(JSON.parse(started.body).call);
}

test("the balance comes from the finance host once a minute; the dashboard reads the empty vault", async () => {
  const base = await startFake();
  const home = makeHome();
  const cwd = join(home, "cwd");
  mkdirSync(cwd, { recursive: true });
  const connection = { token: "T", last_validated: null, active: false, additional_params: {} };
  const profile = { sellers: [{ id: "seller_1", name: "Магазин", marketplaces: { wildberries: connection } }], spreadsheet_id: "" };
  writeFileSync(join(cwd, "user_profile.json"), JSON.stringify(profile));
  const app = await startApp({ home, env: { QUILLON_WB_BASE_URL: base } });
  const events = openEvents(app);
  try {
    const balance = await invokeAsync(app, events, "get_account_balance", {});
    assert.deepEqual(balance.ok, true, JSON.stringify(balance));
    assert.deepEqual(balance.value, { currency: "RUB", current: 10196.21, for_withdraw: 6395.8 });
    const again = await invokeAsync(app, events, "get_account_balance", {});
    assert.deepEqual([again.ok, again.error], [false, "Лимит запросов (1 в минуту). Попробуйте позже."]);

    const dashboard = await invokeAsync(app, events, "load_dashboard_data", { dateFrom: null, dateTo: null, skuId: null });
    assert.equal(dashboard.ok, true, JSON.stringify(dashboard));
    assert.deepEqual(dashboard.value, { normalized_metrics: [], unique_skus: [], date_range: { min: "", max: "" } });
  } finally {
    events.close();
  }
});
