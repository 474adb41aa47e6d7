// The stock tab's pure work over 1 000 SKUs × 60 warehouses × 10 sizes: the planning rows' sums
// and sort, the explanation of every quantity, and the size pivots by warehouse and by product,
// against a bare loop over the same cells. Run: node bench/ui/stock_pivot.mjs
import { time as timeRounds, uiModules } from "./support.mjs";

const stock = await uiModules(
  [
    `export * from "./src/pages/dashboard/stock/stockRows";`,
    `export * from "./src/pages/dashboard/stock/sizePivot";`,
    `export * from "./src/pages/dashboard/stock/supplyExplanation";`,
    `export * from "./src/pages/dashboard/tableSort";`,
  ].join(" "),
);

const SKUS = 1_000;
const OFFICES = Array.from({ length: 60 }, (_, index) => `Склад ${index}`);
const SIZES = ["40", "41", "42", "43", "44", "45", "S", "M", "L", "XL"];

const rows = Array.from({ length: SKUS }, (_, index) => ({
  date: "2025-03-09",
  nm_id: 100_000 + index,
  product_name: `Товар ${index}`,
  stock_count: (index * 37) % 500,
  stock_sum: ((index * 37) % 500) * 1000,
  orders_per_day: (index % 13) / 2,
  days_left: (index * 7) % 120,
  days_till_order: ((index * 7) % 120) - 20,
  supply_plan: (index * 11) % 300,
  buyout_rate_30d: index % 5 === 0 ? null : 0.5 + (index % 50) / 100,
  adjusted_orders_per_day: (index % 13) / 2.5,
  return_processing_days: 10,
}));
const cells = [];
for (let sku = 0; sku < SKUS; sku++)
  for (const office of OFFICES)
    for (const size of SIZES) cells.push({ nm_id: 100_000 + sku, product_name: `Товар ${sku}`, office_name: office, size_name: size, stock_units: (sku + size.length) % 7 });

const time = (label, run, rounds = 5) => timeRounds(label, run, { rounds, width: 40, digits: 1 });

const baseline = time(`baseline: bare loop over ${cells.length} cells`, () => {
  const totals = new Map();
  for (const cell of cells) totals.set(cell.office_name, (totals.get(cell.office_name) ?? 0) + cell.stock_units);
  return totals;
});
const planning = time("planning: summary, sort, 1 000 explanations", () => {
  const summary = stock.stockSummary(rows, null, 7);
  const sorted = stock.sortedRows(summary.rows, { key: "days_till_order", descending: false }, (row, key) => row[key]);
  return sorted.map((row) => stock.supplyExplanation(row, 14, 30));
});
const byWarehouse = time("pivot by warehouse (all cells)", () => stock.sizePivot(cells, (cell) => cell.office_name, (cell) => cell.office_name));
const byProduct = time("pivot by product (all cells)", () => stock.sizePivot(cells, (cell) => String(cell.nm_id), (cell) => cell.product_name));

console.log(`ratio planning / baseline:    ${(planning / baseline).toFixed(2)}`);
console.log(`ratio warehouse pivot / baseline: ${(byWarehouse / baseline).toFixed(2)}`);
console.log(`ratio product pivot / baseline:   ${(byProduct / baseline).toFixed(2)}`);
