// The archive import's memory benchmark: the real `quillon --headless` takes a generated archive of
// about 300 MB (QUILLON_BENCH_ARCHIVE_MB to change it; a database of incompressible rows, 80 %, and
// raw-cache files, 20 %) as the settings page sends it: the file itself as the raw body of
// `vault_import`, the other arguments in X-Quillon-Args. It prints the archive's size, the importing
// binary's peak resident memory (VmHWM, read when the reply has arrived) against its peak right
// after start-up in the same run (the baseline), their difference over the archive's size, and
// whether the peak stayed within the archive's size + 100 MB. An import that held the archive
// twice shows as a growth near 2.
//
//   node bench/vault_import_memory/run.mjs [build folder, default build]
import { execFileSync } from "node:child_process";
import { randomBytes } from "node:crypto";
import { createReadStream, mkdirSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { request as httpRequest } from "node:http";
import { join, resolve } from "node:path";
import { stopIfOnlyLoading } from "../support/load_only.mjs";

const build = resolve(process.argv[2] ?? "build");
process.env.QUILLON_BIN ??= join(build, "app", "quillon");
const { call, makeHome, startApp, stopAll, stopApp } = await import("../../tests/e2e/harness.mjs");
stopIfOnlyLoading();

const MB = 1024 * 1024;
const archiveMegabytes = Number(process.env.QUILLON_BENCH_ARCHIVE_MB ?? 300);
const peakKilobytes = (pid) => Number(/VmHWM:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/status`, "utf8"))[1]);
const megabytes = (bytes) => (bytes / MB).toFixed(1);

/** Fills the stopped vault below `home`: rows of random bytes in its database, random raw files. */
function fillVault(home) {
  const vault = join(home, "Documents", "Quillon");
  const rows = Math.round((archiveMegabytes * 0.8 * MB) / 1000);
  execFileSync("sqlite3", [
    join(vault, "data", "primary.db"),
    "CREATE TABLE bench_rows (id INTEGER PRIMARY KEY, body BLOB NOT NULL);" +
      `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n LIMIT ${rows}) ` +
      "INSERT INTO bench_rows (body) SELECT randomblob(1000) FROM n;",
  ]);
  const files = Math.round(archiveMegabytes * 0.2);
  for (let file = 0; file < files; file += 1) {
    const folder = join(vault, "raw_cache", (file % 256).toString(16).padStart(2, "0"));
    mkdirSync(folder, { recursive: true });
    writeFileSync(join(folder, `bench_${file}.json.zst`), randomBytes(MB));
  }
}

/** `vault_import` as the settings page calls it, the archive streamed from its file. */
function postArchive(app, archive) {
  const args = { args: { file_bytes: [], file_name: "bench.zip", replace_existing: true, allow_different_vault_id: true } };
  return new Promise((resolveAnswer, reject) => {
    const outgoing = httpRequest(
      new URL("/ipc/vault_import", app.origin),
      {
        method: "POST",
        agent: false,
        headers: {
          Cookie: app.cookie,
          "Content-Type": "application/octet-stream",
          "Content-Length": statSync(archive).size,
          "X-Quillon-Args": JSON.stringify(args),
          "X-Quillon-Bytes-At": JSON.stringify(["args", "file_bytes"]),
        },
      },
      (response) => {
        const chunks = [];
        response.on("data", (chunk) => chunks.push(chunk));
        response.on("end", () => resolveAnswer({ status: response.statusCode, body: Buffer.concat(chunks).toString("utf8") }));
      },
    );
    outgoing.on("error", reject);
    createReadStream(archive).pipe(outgoing);
  });
}

const homes = [makeHome(), makeHome()];
try {
  await stopApp(await startApp({ home: homes[0] }));
  fillVault(homes[0]);
  const source = await startApp({ home: homes[0] });
  const exported = await call(source, "vault_export", { args: { include_raw: true } });
  if (exported.status !== 200) throw new Error(`the export failed: ${exported.body}`);
  const archive = JSON.parse(exported.body).path;
  await stopApp(source);
  const archiveBytes = statSync(archive).size;

  const target = await startApp({ home: homes[1] });
  const baseline = peakKilobytes(target.child.pid) * 1024;
  const started = performance.now();
  const answer = await postArchive(target, archive);
  const peak = peakKilobytes(target.child.pid) * 1024;
  const seconds = (performance.now() - started) / 1000;
  if (answer.status !== 200) throw new Error(`the import failed: ${answer.status} ${answer.body}`);
  const restored = JSON.parse(answer.body);
  process.stdout.write(
    [
      `archive: ${megabytes(archiveBytes)} MiB (${Object.values(restored.imported_row_counts).reduce((a, b) => a + b, 0)} rows, raw files not restored: ${restored.raw_files_not_restored})`,
      `import: ${seconds.toFixed(1)} s, ${megabytes(archiveBytes / seconds)} MiB/s`,
      `peak resident (VmHWM): ${megabytes(peak)} MiB, after start-up (baseline) ${megabytes(baseline)} MiB`,
      `peak growth ÷ archive size: ${((peak - baseline) / archiveBytes).toFixed(2)}`,
      `peak ≤ archive size + 100 MiB: ${peak <= archiveBytes + 100 * MB ? "yes" : "no"} (${megabytes(peak)} ≤ ${megabytes(archiveBytes + 100 * MB)})`,
      "",
    ].join("\n"),
  );
} finally {
  await stopAll();
  for (const home of homes) rmSync(home, { recursive: true, force: true });
}
