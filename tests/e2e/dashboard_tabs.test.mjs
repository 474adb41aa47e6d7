// The dashboard's tabs against the real binary: a vault filled by "📅 Только за вчера" from the
// fake marketplace, then every tab of "/dashboard" shows its key text with no console error and no
// failed request in Chromium.
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterEach, test } from "node:test";
import { call, launchBrowser, makeHome, openPage, startApp, startFakeWb, stopAll, stopApp, syncYesterdayOnPage, watchPageFaults } from "./harness.mjs";

afterEach(stopAll);

// Long enough for a one-day synchronisation at this environment's time scale.
const STEP_MS = 60_000;

/** A started app whose vault has one seller with the token "T" and a finished first run. */
async function appWithToken(fake) {
  const home = makeHome();
  const env = { QUILLON_WB_BASE_URL: fake.base };
  await stopApp(await startApp({ home, env }));
  const connection = { token: "T", last_validated: null, active: true, additional_params: {} };
  writeFileSync(
    join(home, "Documents", "Quillon", "data", "user_profile.json"),
    JSON.stringify({ sellers: [{ id: "seller_a", name: "a", marketplaces: { wildberries: connection } }], spreadsheet_id: null }),
  );
  const app = await startApp({ home, env });
  assert.equal((await call(app, "first_time_complete")).status, 200);
  return app;
}

test("every dashboard tab loads real data after a synchronisation of yesterday", async () => {
  const fake = await startFakeWb({ args: ["--token", "T"] });
  const app = await appWithToken(fake);
  const browser = await launchBrowser();
  const { page, context, problems } = await openPage(browser);
  page.setDefaultTimeout(STEP_MS);
  const faults = watchPageFaults(page);
  const [name, value] = app.cookie.split("=");
  await context.addCookies([{ name, value, url: app.origin }]);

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

  await tab("Реклама");
  await text("Рекламная воронка");
  await text("Динамика рекламных метрик");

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

  assert.deepEqual(problems.pageErrors, []);
  const { consoleErrors, failedRequests } = faults();
  assert.deepEqual(consoleErrors, []);
  assert.deepEqual(failedRequests, []);
});
