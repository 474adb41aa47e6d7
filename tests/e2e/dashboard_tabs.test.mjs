// The dashboard's tabs against the real binary: a vault filled by "📅 Только за вчера" from the
// fake marketplace, then every tab of "/dashboard" and the data page show their key text with no
// console error and no failed request in Chromium.
import assert from "node:assert/strict";
import { afterEach, test } from "node:test";
import { call, launchBrowser, localYesterday, openAppPage, startAppWithWbToken, startFakeWb, stopAll, syncYesterdayOnPage } from "./harness.mjs";

afterEach(stopAll);

// Long enough for a one-day synchronisation at this environment's time scale.
const STEP_MS = 60_000;

test("every dashboard tab and the data page load real data after a synchronisation of yesterday", async () => {
  const fake = await startFakeWb({ args: ["--token", "T"] });
  const { app } = await startAppWithWbToken(fake, { firstRunDone: true });
  const { page, problems, faults } = await openAppPage(await launchBrowser(), app, STEP_MS);

  await page.goto(app.origin + "/", { waitUntil: "load" });
  await syncYesterdayOnPage(page);
  const finished = JSON.parse((await call(app, "get_status")).body);
  assert.match(finished.message, /^✅ Интервальная синхронизация завершена/);
  assert.equal(finished.is_syncing, false);
  assert.ok(finished.last_sync);

  await page.goto(new URL("dashboard", app.origin).href, { waitUntil: "load" });
  const tab = (label) => page.getByRole("tab", { name: label, exact: true }).click();
  const text = (shown) => page.getByText(shown, { exact: true }).first().waitFor();

  await text("Сегодня вживую");
  await text("Температура дня");

  await tab("Ежедневный");
  for (const title of ["Воронка продаж", "Динамика метрик", "Конверсии воронки", "Тепловая карта", "Структура выручки", "Profit Leak Detector"]) {
    await page.getByRole("heading", { name: title, exact: true }).waitFor();
  }
  await page.getByText("🎯 ABC/XYZ-анализ", { exact: true }).click();
  await page.getByRole("button", { name: "Таблица", exact: true }).click();
  await page.getByRole("columnheader", { name: "ABC", exact: true }).waitFor();
  await text("⚠️ Товары под риском");

  // Yesterday's advertising, as the synchronisation of yesterday stored it, on the card and in the table.
  await tab("Реклама");
  await text("Рекламная воронка");
  await text("Динамика рекламных метрик");
  const yesterday = localYesterday();
  const spent = JSON.parse((await call(app, "get_campaign_stats", { dateFrom: yesterday, dateTo: yesterday })).body).reduce((sum, row) => sum + row.sum, 0);
  assert.ok(spent > 0, "the synchronisation stored yesterday's advertising");
  const spendCard = page.getByRole("button", { name: "Расходы (Ad Spend)" }).first();
  await page.waitForFunction(
    ([card, shown]) => card?.textContent?.includes(shown),
    [await spendCard.elementHandle(), new Intl.NumberFormat("ru-RU", { maximumFractionDigits: 0 }).format(spent)],
  );
  await page.getByRole("heading", { name: "Рекламные кампании", exact: true }).waitFor();

  await tab("Паттерны");
  await text("Паттерны продаж по времени");
  await text("Топ-10 складов WB по заказам");

  await tab("Склад");
  await page.getByText(/^(Остатки и supply-planning|Нет данных об остатках\. Выполните синхронизацию на странице «Синхронизация»\.)$/).first().waitFor();

  await tab("Факторный анализ");
  await page.getByText(/^Curr: \d{4}-\d{2}-\d{2} — \d{4}-\d{2}-\d{2}$/).waitFor();
  await page.getByText(/^Prev: \d{4}-\d{2}-\d{2} — \d{4}-\d{2}-\d{2}$/).waitFor();
  const outcome = page.locator("[data-testid=chart] canvas").or(page.getByText(/^(Нет данных за выбранные периоды|⚠ Нет данных за prev-период)$/));
  await outcome.first().waitFor();

  // The data page's first page of the metric rows of the whole range, as many as the table holds.
  const all = JSON.parse((await call(app, "get_dashboard_frame")).body).date_range;
  const rows = await call(app, "count_metric_rows", { query: { dateFrom: all.min, dateTo: all.max, search: "", filters: [], sort: [] } });
  const { loaded } = JSON.parse(rows.body);
  assert.ok(loaded > 0);
  await page.goto(new URL("data", app.origin).href, { waitUntil: "load" });
  await page.getByRole("heading", { name: "Данные", exact: true }).waitFor();
  await text(`Записей: ${loaded} | Страница 1 / ${Math.ceil(loaded / 50)}`);
  assert.equal(await page.locator("table tbody tr").count(), Math.min(loaded, 50));

  assert.deepEqual(problems.pageErrors, []);
  const { consoleErrors, failedRequests } = faults();
  assert.deepEqual(consoleErrors, []);
  assert.deepEqual(failedRequests, []);
});
