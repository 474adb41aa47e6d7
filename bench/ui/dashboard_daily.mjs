// The daily tab's builders over what the native side answers for a year of 1,000 SKUs: the ABC/XYZ
// classes of every product, the products at risk with their stock, and the heat map's cells of
// every product over 365 days (each scaled to its own range), against a bare loop over the same
// cells. Run: node bench/ui/dashboard_daily.mjs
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
const PRODUCTS = 1_000;
const ids = Array.from({ length: PRODUCTS }, (_, index) => index + 1);
const dates = Array.from({ length: DAYS }, (_, day) => new Date(Date.UTC(2025, 0, 1 + day)).toISOString().slice(0, 10));
const figure = (id, salt) => ((id * 7919 + salt * 104729) % 100003) / 10 - 2000;

const abc = {
  nm_id: ids,
  name: ids.map((id) => `Товар ${id}`),
  profit: ids.map((id) => figure(id, 1)),
  revenue: ids.map((id) => Math.abs(figure(id, 2)) * 10),
  orders: ids.map((id) => id % 300),
  profitability: ids.map((id) => figure(id, 3) / 100),
  cv_orders: ids.map((id) => (id % 90) / 100),
  cv_revenue: ids.map((id) => (id % 70) / 100),
};
const risk = ids.slice(0, 10).map((id) => ({ nm_id: id, name: `Товар ${id}`, profit: figure(id, 4), profitability: figure(id, 5) / 100, drr: (id % 40) / 2 }));
const stocks = ids.map((id) => ({ nm_id: id, stock_count: id % 40 }));
const cells = ids.map((id) => dates.map((_, day) => figure(id, day)));
const map = { period_has_rows: true, dates, products: ids, names: ids.map((id) => `Товар ${id}`), min: -2000, max: 8000, cells: cells.slice(0, 50) };

const time = (label, run, rounds = 5) => timeRounds(label, run, { rounds, width: 34, digits: 1 });

console.log(`${PRODUCTS} SKUs; heat map ${PRODUCTS} × ${DAYS} cells`);
const baseline = time("baseline: bare loop over the cells", () => {
  let sum = 0;
  for (const row of cells) for (const value of row) sum += value;
  return sum;
});
const classes = time("abcXyzItems (profit, orders)", () => daily.abcXyzItems(abc, "profit", "orders"));
const atRisk = time("riskRows", () => daily.riskRows(risk, stocks));
const heat = time("heatData + heatCells (row)", () => daily.heatCells(daily.heatData(map, cells), "row"));
for (const [label, value] of [["abcXyzItems", classes], ["riskRows", atRisk], ["heat map", heat]]) {
  console.log(`${label} / baseline: ${(value / baseline).toFixed(1)}x`);
}
