// The dashboard's daily tab against the real binary: a vault filled by "📅 Только за вчера" from
// the fake marketplace and one plan for yesterday shows the funnel, the charts, the waterfall, the
// leak detector and the sections; "+ Событие" stores an event that the counter then counts. A vault
// that also holds metrics of other years draws only the chart period's dates.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { afterEach, test } from "node:test";
import {
  call,
  launchBrowser,
  localDay,
  localYesterday,
  makeHome,
  openAppPage,
  startApp,
  startAppWithWbToken,
  startFakeWb,
  stopAll,
  stopApp,
  syncYesterdayOnPage,
} from "./harness.mjs";

afterEach(stopAll);

// Long enough for a one-day synchronisation at the test's time scale.
const STEP_MS = 60_000;

test("the daily tab over a synchronised day: its cards and sections, and an added event", async () => {
  const fake = await startFakeWb({ args: ["--token", "T"] });
  const { app } = await startAppWithWbToken(fake, { firstRunDone: true });
  const { page, problems, faults } = await openAppPage(await launchBrowser(), app, STEP_MS);

  await page.goto(new URL("/", app.origin).href, { waitUntil: "load" });
  await syncYesterdayOnPage(page);

  const yesterday = localYesterday();
  const plan = await call(app, "save_plan_value", { date: yesterday, productId: 0, planMetric: "plan_orders", value: 5 });
  assert.equal(plan.status, 200, plan.body);

  await page.goto(new URL("dashboard", app.origin).href, { waitUntil: "load" });
  await page.getByRole("tab", { name: "Ежедневный", exact: true }).click();
  for (const title of ["Воронка продаж", "Динамика метрик", "Конверсии воронки", "Структура выручки", "Profit Leak Detector"]) {
    await page.getByRole("heading", { name: title, exact: true }).waitFor();
  }
  await page.getByText("📊 План — Факт", { exact: true }).waitFor();
  await page.getByText("⚠️ Товары под риском", { exact: true }).waitFor();
  await page.getByText("События (0) →", { exact: true }).waitFor();

  await page.getByRole("button", { name: "+ Событие" }).click();
  await page.getByRole("dialog", { name: "Добавить событие" }).getByRole("button", { name: "Добавить" }).click();
  await page.getByText("События (1) →", { exact: true }).waitFor();
  const events = await call(app, "get_chart_events");
  assert.equal(events.status, 200, events.body);
  assert.deepEqual(JSON.parse(events.body).map((event) => event.event_type), ["other"]);

  assert.deepEqual(problems.pageErrors, []);
  const { consoleErrors, failedRequests } = faults();
  assert.deepEqual(consoleErrors, []);
  // The frame reads the stock tab's distribution on mount; that command has no body yet.
  assert.deepEqual(failedRequests.filter((path) => path !== "/ipc/get_warehouse_stock_distribution"), []);
});

/** The categories of the x axis the chart library holds for the chart in `section`. */
async function drawnDates(page, section) {
  const chart = page.getByRole("region", { name: section }).getByTestId("chart");
  await chart.and(page.locator("[_echarts_instance_]")).waitFor();
  return chart.evaluate(async (element) => {
    const url = performance
      .getEntriesByType("resource")
      .map((entry) => entry.name)
      .find((name) => /\/assets\/echarts-[^/]*\.js$/.test(name));
    // The same address gives the page's own instance of the library, with its charts.
    const library = await import(url);
    return library.getInstanceByDom(element)?.getOption().xAxis?.[0]?.data ?? null;
  });
}

test("the metrics chart draws only its period's dates while the vault holds other years", async () => {
  const home = makeHome();
  await stopApp(await startApp({ home }));
  const recent = [1, 2, 3].map(localDay);
  const values = [["1999-01-01", -12000], ["2001-04-02", 5], ...recent.map((day, i) => [day, 1000 + i])];
  const database = join(home, "Documents", "Quillon", "data", "primary.db");
  execFileSync("sqlite3", [
    database,
    values
      .map(([day, value]) => `INSERT INTO normalized_metrics (date, product_id, metric, value) VALUES ('${day}', 7, 'выкупы_руб', ${value});`)
      .join(""),
  ]);
  const app = await startApp({ home });
  assert.equal((await call(app, "first_time_complete")).status, 200);
  const { page, problems } = await openAppPage(await launchBrowser(), app, STEP_MS);
  await page.goto(new URL("dashboard", app.origin).href, { waitUntil: "load" });
  await page.getByRole("tab", { name: "Ежедневный", exact: true }).click();
  await page.getByRole("heading", { name: "Динамика метрик", exact: true }).waitFor();

  const from = await page.getByLabel("Начало периода графиков").inputValue();
  const to = await page.getByLabel("Конец периода графиков").inputValue();
  assert.deepEqual([from, to], [localDay(29), localYesterday()]);
  assert.deepEqual(await drawnDates(page, "Динамика метрик"), [...recent].reverse());
  assert.deepEqual(problems.pageErrors, []);
});
