// The data page's table work over a year of 500 SKUs' metrics (about a million rows): building the
// search texts, sorting, and one search keystroke over the sorted list, each beside a bare baseline
// in the same run. Run with: cd ui && npx vite-node ../bench/ui/data_table_bench.ts
import { passingRows, searchTexts } from "../../ui/src/pages/data/filters";
import { sortedOrder } from "../../ui/src/pages/data/sort";
import { tableOf, type DataRow } from "../../ui/src/pages/data/tables";
import { stopIfOnlyLoading } from "../support/load_only.mjs";

stopIfOnlyLoading();

const DAYS = 365;
const SKUS = 500;
const METRICS = ["заказы_шт", "выкупы_шт", "выкупы_руб", "затраты_рекламу_руб", "чистая_прибыль_руб", "показы"];

function rows(): DataRow[] {
  const out: DataRow[] = [];
  const start = Date.parse("2025-01-01T00:00:00Z");
  for (let day = 0; day < DAYS; day++) {
    const date = new Date(start + day * 86_400_000).toISOString().slice(0, 10);
    for (let sku = 0; sku < SKUS; sku++)
      for (const metric of METRICS)
        out.push({ date, product_id: 10_000_000 + sku, product_name: `Товар номер ${sku}`, metric, value: (day * sku) % 997, unit: "шт", source: "wb" });
  }
  return out;
}

function time<T>(name: string, run: () => T): [T, number] {
  const started = performance.now();
  const result = run();
  const elapsed = performance.now() - started;
  console.log(`${name.padEnd(40)} ${elapsed.toFixed(0).padStart(6)} ms`);
  return [result, elapsed];
}

const table = tableOf("normalized_metrics");
const data = rows();
console.log(`${data.length} rows`);

const [haystacks, prepare] = time("search texts (once per load)", () => searchTexts(table, data));
const [, bareLower] = time("baseline: lower-case every name", () => data.map((row) => String(row.product_name).toLowerCase()));
console.log(`  ratio ${(prepare / bareLower).toFixed(2)}`);

const [order, sort] = time("sort by date desc, value asc", () =>
  sortedOrder(table, data, [
    { column: "date", direction: "desc" },
    { column: "value", direction: "asc" },
  ]),
);
const values = Float64Array.from(data, (row) => row.value as number);
const [, bareSort] = time("baseline: sort the values alone", () => values.sort());
console.log(`  ratio ${(sort / bareSort).toFixed(2)}`);

const [shown, keystroke] = time("one keystroke: search 'номер 42'", () => passingRows(data, haystacks, order, "номер 42", {}));
const [, bareFilter] = time("baseline: filter names by includes", () => data.filter((row) => String(row.product_name).includes("номер 42")));
console.log(`  ratio ${(keystroke / bareFilter).toFixed(2)}; ${shown.length} rows shown`);
