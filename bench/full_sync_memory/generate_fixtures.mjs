// The large seller's day of the full synchronisation's memory benchmark, built from the default
// fake fixtures: 1 000 products in the stocks and funnel answers, a sizes answer with 20 offices
// (served for every product), a 100 000-row finance page and 50 000 orders.
//
// `generateFixtures(folder)` writes a fixtures folder for `fake_wb --fixtures` (the default tree
// with the sizes answer replaced) and returns the scripts of the one-off answers (files of that folder) of the paged and large
// endpoints, which the default fixtures then end.
import { cpSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";

const read = (root, file) => JSON.parse(readFileSync(join(root, file), "utf8"));

function numbered(records, count, renumber) {
  return Array.from({ length: count }, (_, index) => renumber(structuredClone(records[index % records.length]), index));
}

export function generateFixtures(defaults, folder) {
  cpSync(defaults, folder, { recursive: true });
  const sizesFile = "analytics/api.v2.stocks-report.products.sizes.json";
  const sizes = read(defaults, sizesFile);
  sizes.data.offices = numbered(sizes.data.offices, 20, (office, i) => ({ ...office, officeID: 1000 + i, officeName: `Склад ${i}` }));
  writeFileSync(join(folder, sizesFile), JSON.stringify(sizes));

  const stocks = read(defaults, "analytics/api.v2.stocks-report.products.products.json");
  stocks.data.items = numbered(stocks.data.items, 1000, (item, i) => ({ ...item, nmID: 100000 + i }));
  const funnel = read(defaults, "analytics/api.analytics.v3.sales-funnel.products.json");
  funnel.data.products = numbered(funnel.data.products, 1000, (entry, i) => {
    entry.product.nmId = 100000 + i;
    return entry;
  });
  const finance = numbered(read(defaults, "finance/api.finance.v1.sales-reports.detailed.json"), 100_000, (row, i) => ({
    ...row,
    rrdId: 1 + i,
    nmId: 100000 + (i % 1000),
  }));
  const orders = numbered(read(defaults, "statistics/api.v1.supplier.orders.json"), 50_000, (order, i) => ({
    ...order,
    nmId: 100000 + (i % 1000),
    srid: `srid-${i}`,
  }));
  // Each large answer is a file of the folder, scripted once by name.
  const once = (method, role, path, body, file) => {
    writeFileSync(join(folder, file), JSON.stringify(body));
    return { method, role, path, answers: [{ fixture: file }] };
  };
  return [
    once("POST", "analytics", "/api/v2/stocks-report/products/products", stocks, "bench-stocks.json"),
    once("POST", "analytics", "/api/analytics/v3/sales-funnel/products", funnel, "bench-funnel.json"),
    once("POST", "finance", "/api/finance/v1/sales-reports/detailed", finance, "bench-finance.json"),
    once("GET", "statistics", "/api/v1/supplier/orders", orders, "bench-orders.json"),
  ];
}
