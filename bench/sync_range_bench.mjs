// Drives bench/sync_range_bench.cpp: starts `fake_wb --limits` and the real `quillon --headless`
// at one QUILLON_TIME_SCALE (0.1 unless set: at 0.01 a millisecond of the run's own work counts
// as 0.1 s, which on a busy machine outweighs the waits of a short range), runs an interval
// synchronisation of each length of days ending yesterday (3 and 31 unless given), each on a
// fresh fake and vault, and hands the fake's request log and the run's wall time to the bench
// program; then one line with every W ÷ P. The fake answers the orders as the marketplace does:
// one order a day of the range, as the changes since the request's date, so that a range's
// geography takes a page and the empty one after it.
//
//   node bench/sync_range_bench.mjs [build folder, default build] [days ...]
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { stopIfOnlyLoading } from "./support/load_only.mjs";

const build = resolve(process.argv[2] ?? "build");
const lengths = process.argv.length > 3 ? process.argv.slice(3).map(Number) : [3, 31];
if (!lengths.every((days) => Number.isInteger(days) && days >= 1)) throw new Error("the lengths are whole days, 1 or more");
process.env.QUILLON_TIME_SCALE ??= "0.1";
process.env.QUILLON_BIN ??= join(build, "app", "quillon");
process.env.QUILLON_FAKE_WB ??= join(build, "tests", "fakes", "fake_wb");
const { call, localDay, openEvents, startAppWithWbToken, startFakeWb, stopAll, wbOrdersOn } = await import(
  "../tests/e2e/harness.mjs"
);
stopIfOnlyLoading();

/** The bench program's report of one run of `days` days ending yesterday. */
async function measure(days) {
  const logFolder = mkdtempSync(join(tmpdir(), "sync-range-bench-"));
  let home;
  try {
    const fake = await startFakeWb({ limits: true, args: ["--token", "T"] });
    const orders = wbOrdersOn(Array.from({ length: days }, (_, index) => [localDay(days - index), `o${index}`]));
    await fake.script({
      method: "GET", role: "statistics", path: "/api/v1/supplier/orders",
      answers: [{ body: JSON.stringify(orders), changed_since_rows: 80000, repeat: 10 }],
    });
    const { app } = await startAppWithWbToken(fake);
    home = app.home;
    const events = await openEvents(app, "bench-sync-range");
    const started = performance.now();
    const answer = await call(app, "sync_data_range", { dateFrom: localDay(days), dateTo: localDay(1), options: null }, {
      "X-Quillon-Page": events.page,
    });
    const reply = await events.reply(JSON.parse(answer.body).call);
    const wallSeconds = (performance.now() - started) / 1000;
    if (!reply.ok) throw new Error(`the ${days}-day run failed: ${reply.error}`);
    const log = join(logFolder, "requests.json");
    writeFileSync(log, JSON.stringify(await fake.requests()));
    events.close();
    return `run: ${reply.value}\n` +
      execFileSync(join(build, "bench", "sync_range_bench"), [log, String(wallSeconds), process.env.QUILLON_TIME_SCALE], {
        encoding: "utf8",
      });
  } finally {
    await stopAll();
    // The harness keeps the home it made for the app with a token; it goes with the log.
    for (const folder of [logFolder, home]) if (folder) rmSync(folder, { recursive: true, force: true });
  }
}

const ratios = [];
for (const days of lengths) {
  const report = await measure(days);
  process.stdout.write(`${days} days\n${report}\n`);
  ratios.push(`${days} days ${report.match(/^W \/ P: (\S+)$/m)?.[1] ?? "?"}`);
}
process.stdout.write(`W / P: ${ratios.join(", ")}\n`);
