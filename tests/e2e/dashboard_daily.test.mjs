// The dashboard's daily tab against the real binary: a vault filled by "📅 Только за вчера" from
// the fake marketplace and one plan for yesterday shows the funnel, the charts, the waterfall, the
// leak detector and the sections; "+ Событие" stores an event that the counter then counts.
import assert from "node:assert/strict";
import { afterEach, test } from "node:test";
import {
  call,
  launchBrowser,
  localYesterday,
  openAppPage,
  startAppWithWbToken,
  startFakeWb,
  stopAll,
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
