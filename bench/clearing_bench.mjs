// «Очистить всё» on a large seller's vault, as the settings page asks it, timing what stays
// answerable while it runs. The real `quillon --headless` starts on the HOME that
// SELLER_VAULT_HOME names, waiting as long as its start takes: a copy of a vault that
// make_seller_vault made, which the run empties (its file shrinks to what the clearing keeps). The baseline is the same two answers while nothing
// runs: `get_status` and a page read (the reputation overview and the reviews list's first page,
// as the monitoring page asks them). While the clearing runs both are asked again every 100 ms;
// the clearing's progress events, its time, and the sizes of the file and its write-ahead log
// before and after are printed against the goals: each answer within 200 ms, the log under 64 MB
// at the end. Run under `taskset -c 0,1`.
//
//   SELLER_VAULT_HOME=<copy> node bench/clearing_bench.mjs [build folder, default build]
import { statSync } from "node:fs";
import { join, resolve } from "node:path";
import { stopIfOnlyLoading } from "./support/load_only.mjs";

const build = resolve(process.argv[2] ?? "build");
process.env.QUILLON_BIN ??= join(build, "app", "quillon");
const { call, openEvents } = await import("../tests/e2e/harness.mjs");
const { sellerDatabase, startOnHome } = await import("./support/seller_home.mjs");
stopIfOnlyLoading();

const home = process.env.SELLER_VAULT_HOME;
if (!home) throw new Error("SELLER_VAULT_HOME names the copy of a vault that this run empties");
const database = sellerDatabase(home);
const sizeOf = (path) => {
  try {
    return statSync(path).size;
  } catch {
    return 0;
  }
};
const mib = (bytes) => (bytes / 1024 / 1024).toFixed(1);

const READS = [
  ["get_status", {}],
  ["get_reputation_overview", {}],
  ["list_reviews", { filter: { limit: 200 } }],
];

/** The milliseconds each read took, asked one after another. */
async function askReads(app) {
  const taken = [];
  for (const [command, args] of READS) {
    const started = performance.now();
    const answer = await call(app, command, args);
    if (answer.status !== 200) throw new Error(`${command}: ${answer.status} ${answer.body.slice(0, 200)}`);
    taken.push(performance.now() - started);
  }
  return taken;
}

const largest = (rounds, index) => Math.max(...rounds.map((round) => round[index]));

const app = await startOnHome(home);
try {
  const events = await openEvents(app);
  const idle = [];
  for (let round = 0; round < 10; round++) idle.push(await askReads(app));
  const before = { file: sizeOf(database), log: sizeOf(`${database}-wal`) };

  const clearingStarted = performance.now();
  let finished = null;
  const clearing = call(app, "clear_database", {}).then((answer) => (finished = answer));
  const busy = [];
  // Each progress event with the moment the reads' loop saw it, and the slowest reads of its step.
  const steps = [];
  const stampSteps = () => {
    for (const event of events.named("clear_database_progress").slice(steps.length)) {
      steps.push({ event, at: performance.now() - clearingStarted, slowest: 0 });
    }
  };
  while (!finished) {
    const roundStarted = performance.now();
    const taken = await askReads(app);
    busy.push(taken);
    stampSteps();
    if (steps.length) steps[steps.length - 1].slowest = Math.max(steps[steps.length - 1].slowest, ...taken);
    await new Promise((done) => setTimeout(done, Math.max(0, 100 - (performance.now() - roundStarted))));
  }
  stampSteps();
  await clearing;
  const seconds = (performance.now() - clearingStarted) / 1000;
  const after = { file: sizeOf(database), log: sizeOf(`${database}-wal`) };
  const progress = events.named("clear_database_progress");

  console.log(`«Очистить всё»: ${seconds.toFixed(1)} s, answer ${finished.status}: ${finished.body}`);
  console.log(`progress events: ${progress.length}; stages: ${[...new Set(progress.map((event) => event.stage))].join(", ")}`);
  console.log(`file ${mib(before.file)} MiB → ${mib(after.file)} MiB; write-ahead log ${mib(before.log)} MiB → ${mib(after.log)} MiB (goal < 64)`);
  console.log("read                        idle max ms   during max ms   ratio   goal");
  READS.forEach(([command], index) => {
    const quiet = largest(idle, index);
    const loaded = largest(busy, index);
    console.log(
      `${command.padEnd(26)} ${quiet.toFixed(0).padStart(10)} ${loaded.toFixed(0).padStart(15)} ${(loaded / quiet).toFixed(1).padStart(7)}   ${loaded <= 200 ? "≤ 200 ✓" : "> 200 ✗"}`,
    );
  });
  console.log(`rounds of reads while it ran: ${busy.length}`);
  console.log("step (as the page hears it)                       from s   slowest read ms");
  for (const { event, at, slowest } of steps) {
    const what = event.stage === "tables" ? `${event.table} ${event.table_number}/${event.tables} rows ${event.rows_deleted}` : event.stage;
    console.log(`${what.padEnd(48)} ${(at / 1000).toFixed(1).padStart(8)} ${slowest.toFixed(0).padStart(16)}`);
  }
  events.close();
} finally {
  app.child.kill();
  await app.exited;
}
