// The journal's client-side work over 20,000 loaded operations: the summary, a page slice and the
// header box's select-all, against a bare loop over the same rows. Run: node bench/ui/journal_filters.mjs
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";
import path from "node:path";

const here = path.dirname(fileURLToPath(import.meta.url));
const ui = path.resolve(here, "../../ui");
const { build } = createRequire(path.join(ui, "package.json"))("esbuild");

const bundle = await build({
  stdin: {
    contents: `export * from "./src/pages/finances/journal/filters"; export * from "./src/pages/finances/journal/paging";`,
    resolveDir: ui,
    loader: "ts",
  },
  bundle: true,
  format: "esm",
  platform: "node",
  write: false,
});
const journal = await import(`data:text/javascript;base64,${Buffer.from(bundle.outputFiles[0].text).toString("base64")}`);

const DIRECTIONS = ["income", "expense", "transfer"];
const rows = Array.from({ length: 20_000 }, (_, index) => ({ id: index + 1, direction: DIRECTIONS[index % 3], amount: (index % 997) + 0.5 }));

function time(label, run, rounds = 200) {
  run();
  const start = process.hrtime.bigint();
  for (let round = 0; round < rounds; round++) run();
  const perRound = Number(process.hrtime.bigint() - start) / rounds / 1e6;
  console.log(`${label.padEnd(28)} ${perRound.toFixed(3)} ms`);
  return perRound;
}

const baseline = time("baseline: bare sum loop", () => {
  let sum = 0;
  for (const row of rows) sum += row.amount;
  return sum;
});
const summary = time("journalSummary", () => journal.journalSummary(rows));
const page = time("pageRows (page 200)", () => journal.pageRows(rows, 200));
const ids = journal.pageRows(rows, 1).map((row) => row.id);
const selected = new Set(rows.slice(0, 10_000).map((row) => row.id));
const toggle = time("togglePage (10,000 selected)", () => journal.togglePage(ids, selected));
console.log(`summary / baseline: ${(summary / baseline).toFixed(2)}x; page and select-all: ${(page + toggle).toFixed(3)} ms`);
