// The daily tab's heaviest builders over a year of 500 SKUs (four metrics a product-day): the
// ABC/XYZ classes, the products at risk and the heat-map cells, against a bare loop over the same
// rows. Each builder makes one pass over the rows. Run: node bench/ui/dashboard_daily.mjs
import { time as timeRounds, uiModules } from "./support.mjs";

const daily = await uiModules(
  [
    `export { abcXyzItems } from "./src/pages/dashboard/daily/abcXyz.ts";`,
    `export { riskRows } from "./src/pages/dashboard/daily/riskTable.ts";`,
    `export { heatData, heatCells } from "./src/pages/dashboard/daily/heatMap.ts";`,
  ].join("\n"),
  { external: ["echarts"] },
);

const DAYS = 365;
const PRODUCTS = 500;
const METRICS = ["чистая_прибыль_руб", "выкупы_руб", "заказы_шт", "рентабельность_чистая_(чистая, с учетом рекламы)_pct"];
const dates = Array.from({ length: DAYS }, (_, day) => new Date(Date.UTC(2025, 0, 1 + day)).toISOString().slice(0, 10));
const rows = [];
for (const date of dates) {
  for (let product = 1; product <= PRODUCTS; product++) {
    for (const [index, metric] of METRICS.entries()) {
      rows.push({ date, product_id: product, product_name: `Товар ${product}`, metric, value: ((product * 31 + index * 7 + date.length) % 97) - 10, unit: "", source: "bench" });
    }
  }
}
const stocks = Array.from({ length: PRODUCTS }, (_, index) => ({ nm_id: index + 1, stock_count: index % 40 }));

const time = (label, run, rounds = 5) => timeRounds(label, run, { rounds, width: 30, digits: 1 });

console.log(`${rows.length} rows (${DAYS} days × ${PRODUCTS} SKUs × ${METRICS.length} metrics)`);
const baseline = time("baseline: bare sum loop", () => {
  let sum = 0;
  for (const row of rows) sum += row.value;
  return sum;
});
const abc = time("abcXyzItems (profit, orders)", () => daily.abcXyzItems(rows, "profit", "orders"));
const risk = time("riskRows", () => daily.riskRows(rows, stocks));
const heat = time("heatData + heatCells (row)", () => daily.heatCells(daily.heatData(rows, "чистая_прибыль_руб"), "row"));
for (const [label, value] of [["abcXyzItems", abc], ["riskRows", risk], ["heat map", heat]]) {
  console.log(`${label} / baseline: ${(value / baseline).toFixed(1)}x`);
}
