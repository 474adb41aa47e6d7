// Reading a workbook whose stated used range runs to the sheet's last row (1,048,576) while it holds
// three rows of data, as a workbook with a whole column formatted states it, against the same rows
// in a workbook whose used range ends with them. Prints both times, the ratio and the peak
// resident size. Goal: under 1 s. Run: node bench/ui/sheet_used_range.mjs
import { uiModules } from "./support.mjs";

const modules = await uiModules(
  `export { readSheet } from "./src/shared/sheet"; export { workbookWithUsedRangeTo } from "./tests/shared/sheet_fixtures";`,
);

const lines = [["nm_id", "product_name", "date", "cost_price"], [101, "Футболка", "2026-01-30", 350.5], [102, "Шорты", "2026-01-30", 290], [103, "Кепка", "2026-01-30", 120]];
const rounds = 5;

async function time(label, bytes) {
  await modules.readSheet(bytes, "xlsx");
  const start = process.hrtime.bigint();
  let rows = 0;
  for (let round = 0; round < rounds; round++) rows = (await modules.readSheet(bytes, "xlsx")).rows.length;
  const perRound = Number(process.hrtime.bigint() - start) / rounds / 1e6;
  console.log(`${label.padEnd(44)} ${perRound.toFixed(1)} ms (${rows} rows)`);
  return perRound;
}

const baseline = await time("baseline: used range ends with the rows", modules.workbookWithUsedRangeTo(lines, lines.length));
const wide = await time("used range to row 1,048,576", modules.workbookWithUsedRangeTo(lines, 1_048_576));
const peakMb = process.resourceUsage().maxRSS / 1024;
console.log(`ratio ${(wide / baseline).toFixed(2)}x; peak resident ${peakMb.toFixed(0)} MB`);
