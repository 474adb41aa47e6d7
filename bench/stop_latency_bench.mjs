// How soon a stop and a cancel end a synchronisation that sits in one of its waits, at the real
// clock (QUILLON_TIME_SCALE 1 unless set): the back-off after a 429, the pacing of an endpoint's
// bucket and the polling of a report task. For each wait it starts `fake_wb` and the real
// `quillon --headless`, runs an interval synchronisation ending yesterday until the wait is
// reached, then either sends SIGTERM and takes the seconds until the process has exited, or calls
// `cancel_sync` and takes the seconds until the run's cancel line; each a number of times (3
// unless given), printing every figure and the largest. Then the stop of an idle application with
// a connection a browser keeps open after a call (goal ≤ 0.5 s), beside the stop with none open
// (the baseline), and their ratio.
//
//   node bench/stop_latency_bench.mjs [build folder, default build] [times] [idle: the idle stops only]
import { rmSync } from "node:fs";
import { Agent, request as httpRequest } from "node:http";
import { join, resolve } from "node:path";
import { stopIfOnlyLoading } from "./support/load_only.mjs";

const build = resolve(process.argv[2] ?? "build");
const times = Number(process.argv[3] ?? 3);
if (!Number.isInteger(times) || times < 1) throw new Error("the times are a whole number, 1 or more");
process.env.QUILLON_TIME_SCALE ??= "1";
process.env.QUILLON_BIN ??= join(build, "app", "quillon");
process.env.QUILLON_FAKE_WB ??= join(build, "tests", "fakes", "fake_wb");
const { call, localDay, openEvents, startApp, startAppWithWbToken, startFakeWb, stopAll, stopApp } = await import(
  "../tests/e2e/harness.mjs"
);
stopIfOnlyLoading();

const answered = async (fake, part, status) =>
  (await fake.requests()).filter((request) => request.target.includes(part) && (status === undefined || request.status === status)).length;

// Each wait: the run's days (ending yesterday), the fake's script, and when the run is in it.
const WAITS = [
  {
    name: "the back-off after a 429",
    days: 1,
    script: { method: "POST", role: "analytics", path: "/api/analytics/v3/sales-funnel/products", answers: [{ status: 429, body: "{}" }] },
    reached: ({ fake }) => answered(fake, "sales-funnel/products", 429).then((count) => count === 1),
  },
  {
    name: "the pacing of an endpoint",
    days: 4,
    reached: ({ events }) => events.logLines().some((line) => line.includes("Загрузка дня 4 / 4")),
  },
  {
    name: "the polling of a report task",
    days: 1,
    reached: ({ fake }) => answered(fake, "/api/v1/paid_storage?").then((count) => count === 1),
  },
];

async function until(test) {
  const deadline = performance.now() + 120_000;
  while (!(await test())) {
    if (performance.now() > deadline) throw new Error("the run did not reach its wait within 2 minutes");
    await new Promise((done) => setTimeout(done, 20));
  }
}

/** Seconds from the stop (or the cancel) to the process's exit (or the run's cancel line). */
async function measure(wait, how) {
  let home;
  try {
    const fake = await startFakeWb({ args: ["--token", "T"] });
    if (wait.script) await fake.script(wait.script);
    const { app } = await startAppWithWbToken(fake);
    home = app.home;
    const events = await openEvents(app, "bench-stop");
    const from = localDay(wait.days);
    const to = localDay(1);
    const answer = await call(app, "sync_data_range", { dateFrom: from, dateTo: to, options: null }, { "X-Quillon-Page": events.page });
    if (answer.status !== 202) throw new Error(`sync_data_range: ${answer.status} ${answer.body}`);
    await until(() => wait.reached({ fake, events }));
    const started = performance.now();
    if (how === "stop") {
      await stopApp(app, "SIGTERM");
    } else {
      await call(app, "cancel_sync");
      await events.until((event) => event.name === "app_log" && String(event.data).includes("отменена"));
    }
    const seconds = (performance.now() - started) / 1000;
    events.close();
    return seconds;
  } finally {
    await stopAll();
    // The harness keeps the home it made for the app with a token.
    if (home) rmSync(home, { recursive: true, force: true });
  }
}

for (const wait of process.argv[4] === "idle" ? [] : WAITS) {
  for (const how of ["stop", "cancel"]) {
    const figures = [];
    for (let time = 0; time < times; ++time) figures.push(await measure(wait, how));
    const shown = figures.map((seconds) => seconds.toFixed(3)).join(" ");
    process.stdout.write(`${wait.name}, ${how}: ${shown} s (largest ${Math.max(...figures).toFixed(3)} s)\n`);
  }
}

/** One call on `agent`, whose connection then stays open and idle, as a browser keeps it. */
function callKeptAlive(app, agent) {
  return new Promise((resolve, reject) => {
    const outgoing = httpRequest(
      new URL("/ipc/get_status", app.origin),
      { method: "POST", agent, headers: { Cookie: app.cookie, "Content-Type": "application/json" } },
      (response) => {
        response.resume();
        response.on("end", resolve);
      },
    );
    outgoing.on("error", reject);
    outgoing.end("{}");
  });
}

/** Seconds from SIGTERM to the exit of an idle application, with a kept-alive connection open or none. */
async function idleStop(withConnection) {
  const app = await startApp();
  const agent = new Agent({ keepAlive: true, keepAliveMsecs: 60_000 });
  try {
    if (withConnection) await callKeptAlive(app, agent);
    const started = performance.now();
    await stopApp(app, "SIGTERM");
    return (performance.now() - started) / 1000;
  } finally {
    agent.destroy();
    await stopAll();
  }
}

const largest = {};
for (const [label, withConnection] of [["no connection open (baseline)", false], ["an idle connection open", true]]) {
  const figures = [];
  for (let time = 0; time < times; ++time) figures.push(await idleStop(withConnection));
  largest[withConnection] = Math.max(...figures);
  const shown = figures.map((seconds) => seconds.toFixed(3)).join(" ");
  process.stdout.write(`an idle stop, ${label}: ${shown} s (largest ${largest[withConnection].toFixed(3)} s)\n`);
}
process.stdout.write(`largest with the connection over the baseline's: ${(largest[true] / largest[false]).toFixed(2)}\n`);
