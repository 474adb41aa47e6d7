// The full synchronisation's memory benchmark: the real `quillon --headless` runs
// `sync_data {"loadSizes":true}` against `fake_wb --limits` serving a large seller's day
// (generate_fixtures.mjs) at QUILLON_TIME_SCALE (0.001 unless set). It prints the peak resident
// memory (VmHWM of the binary, read when the reply arrives), the wall time, the bytes served and
// the 429 answers. A run that kept a copy of every answer to the end shows as a peak near the
// bytes served; the baseline is the same binary's peak right after start-up, in the same run. The
// goal line sets the peak beside 1.2 × the largest single answer + 100 MiB.
//
//   node bench/full_sync_memory/run.mjs [build folder, default build]
import { mkdtempSync, readFileSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { generateFixtures } from "./generate_fixtures.mjs";
import { stopIfOnlyLoading } from "../support/load_only.mjs";

const build = resolve(process.argv[2] ?? "build");
process.env.QUILLON_TIME_SCALE ??= "0.001";
process.env.QUILLON_BIN ??= join(build, "app", "quillon");
process.env.QUILLON_FAKE_WB ??= join(build, "tests", "fakes", "fake_wb");
const { WB_FIXTURES, call, makeHome, openEvents, startApp, startFakeWb, stopAll } = await import("../../tests/e2e/harness.mjs");
stopIfOnlyLoading();

const peakKilobytes = (pid) => Number(/VmHWM:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/status`, "utf8"))[1]);

// The bytes of all answers and of the largest one: a scripted body the first time its path is
// asked, else the route's fixture.
function bytesServed(requests, scripts, fixtures) {
  const routes = JSON.parse(readFileSync(join(fixtures, "routes.json"), "utf8"));
  const pattern = (path) => new RegExp(`^${path.replace(/\{[^}]+\}/g, "[^/]+")}$`);
  const pending = new Map(
    scripts.map((script) => [`${script.method} /${script.role}${script.path}`, statSync(join(fixtures, script.answers[0].fixture)).size]),
  );
  let total = 0;
  let largest = 0;
  const count = (bytes) => {
    total += bytes;
    largest = Math.max(largest, bytes);
  };
  for (const request of requests) {
    const path = request.target.split("?")[0];
    const key = `${request.method} ${path}`;
    if (pending.has(key)) {
      count(pending.get(key));
      pending.delete(key);
      continue;
    }
    const route = routes.find((r) => r.method === request.method && pattern(`/${r.role}${r.path}`).test(path));
    if (route?.fixture) count(statSync(join(fixtures, route.fixture)).size);
  }
  return { total, largest };
}

const fixtureFolder = mkdtempSync(join(tmpdir(), "full-sync-bench-"));
try {
  const fixtures = join(fixtureFolder, "wb");
  const scripts = generateFixtures(WB_FIXTURES, fixtures);
  const fake = await startFakeWb({ limits: true, args: ["--token", "T", "--fixtures", fixtures] });
  for (const script of scripts) await fake.script(script);
  const app = await startApp({ env: { QUILLON_WB_BASE_URL: fake.base } });
  const baseline = peakKilobytes(app.child.pid);
  const events = await openEvents(app, "bench-full-sync");
  const connected = await call(app, "connect_wildberries", { token: "T" }, { "X-Quillon-Page": events.page });
  const connection = await events.reply(JSON.parse(connected.body).call);
  if (!connection.ok) throw new Error(`the connection failed: ${connection.error}`);
  const started = performance.now();
  const answer = await call(app, "sync_data", { loadSizes: true }, { "X-Quillon-Page": events.page });
  const reply = await events.reply(JSON.parse(answer.body).call);
  const peak = peakKilobytes(app.child.pid);
  const wallSeconds = (performance.now() - started) / 1000;
  if (!reply.ok) throw new Error(`the run failed: ${reply.error}`);
  const requests = await fake.requests();
  events.close();
  const { total: served, largest } = bytesServed(requests, scripts, fixtures);
  const megabytes = (bytes) => (bytes / 1024 / 1024).toFixed(1);
  // The goal: the peak holds at most the largest answer with a fifth more, and 100 MiB besides.
  const goal = 1.2 * largest + 100 * 1024 * 1024;
  process.stdout.write(
    [
      `run: ${reply.value}`,
      `wall time: ${wallSeconds.toFixed(1)} s at time scale ${process.env.QUILLON_TIME_SCALE}`,
      `requests: ${requests.length}, answered 429: ${requests.filter((r) => r.status === 429).length}`,
      `bytes served: ${megabytes(served)} MiB`,
      `peak resident (VmHWM): ${megabytes(peak * 1024)} MiB, after start-up ${megabytes(baseline * 1024)} MiB`,
      `peak growth ÷ bytes served: ${((peak - baseline) * 1024 / served).toFixed(2)}`,
      `largest answer: ${megabytes(largest)} MiB; goal 1.2 × largest + 100 MiB = ${megabytes(goal)} MiB: ${peak * 1024 <= goal ? "met" : "not met"} (peak ÷ goal ${((peak * 1024) / goal).toFixed(2)})`,
      "",
    ].join("\n"),
  );
} finally {
  await stopAll();
  rmSync(fixtureFolder, { recursive: true, force: true });
}
