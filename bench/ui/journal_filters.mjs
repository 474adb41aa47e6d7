// The journal's client-side work over 20,000 loaded operations: the summary, a page slice and the
// header box's select-all, against a bare loop over the same rows. Run: node bench/ui/journal_filters.mjs
import { time as timeRounds, uiModules } from "./support.mjs";

const journal = await uiModules(`export * from "./src/pages/finances/journal/filters"; export * from "./src/pages/finances/journal/paging";`);

const DIRECTIONS = ["income", "expense", "transfer"];
const rows = Array.from({ length: 20_000 }, (_, index) => ({ id: index + 1, direction: DIRECTIONS[index % 3], amount: (index % 997) + 0.5 }));

const time = (label, run, rounds = 200) => timeRounds(label, run, { rounds, width: 28, digits: 3 });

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
