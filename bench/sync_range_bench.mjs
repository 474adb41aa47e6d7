// Drives bench/sync_range_bench.cpp: starts `fake_wb --limits` and the real `quillon --headless`
// at one QUILLON_TIME_SCALE (0.01 unless set), runs a 31-day interval synchronisation ending
// yesterday, and hands the fake's request log and the run's wall time to the bench program.
//
//   node bench/sync_range_bench.mjs [build folder, default build]
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";

const build = resolve(process.argv[2] ?? "build");
process.env.QUILLON_TIME_SCALE ??= "0.01";
process.env.QUILLON_BIN ??= join(build, "app", "quillon");
process.env.QUILLON_FAKE_WB ??= join(build, "tests", "fakes", "fake_wb");
const { call, localDay, openEvents, startAppWithWbToken, startFakeWb, stopAll } = await import("../tests/e2e/harness.mjs");

const logFolder = mkdtempSync(join(tmpdir(), "sync-range-bench-"));
let home;
try {
  const fake = await startFakeWb({ limits: true, args: ["--token", "T"] });
  const { app } = await startAppWithWbToken(fake);
  home = app.home;
  const events = await openEvents(app, "bench-sync-range");
  const started = performance.now();
  const answer = await call(app, "sync_data_range", { dateFrom: localDay(31), dateTo: localDay(1), options: null }, {
    "X-Quillon-Page": events.page,
  });
  const reply = await events.reply(JSON.parse(answer.body).call);
  const wallSeconds = (performance.now() - started) / 1000;
  if (!reply.ok) throw new Error(`the run failed: ${reply.error}`);
  const log = join(logFolder, "requests.json");
  writeFileSync(log, JSON.stringify(await fake.requests()));
  events.close();
  process.stdout.write(`run: ${reply.value}\n`);
  process.stdout.write(
    execFileSync(join(build, "bench", "sync_range_bench"), [log, String(wallSeconds), process.env.QUILLON_TIME_SCALE], {
      encoding: "utf8",
    }),
  );
} finally {
  await stopAll();
  // The harness keeps the home it made for the app with a token; it goes with the log.
  for (const folder of [logFolder, home]) if (folder) rmSync(folder, { recursive: true, force: true });
}
