// The logistics page through the real `quillon --headless` on a fresh vault: the KPI strip and the
// four tabs, the overspend tab's empty route map, the speed tab and the supply plan, with no
// console error and no failed request of the page's own.
import assert from "node:assert/strict";
import { afterEach, test } from "node:test";
import { call, launchBrowser, openPage, startApp, stopAll } from "./harness.mjs";

afterEach(stopAll);

const STEP_MS = 10_000;
const plain = (text) => text.replace(/\s+/g, " ").trim();

// The shell's own background calls (the balance of an unconnected vault fails) are not this page's.
const SHELL_DUTIES = ["get_status", "get_account_balance", "cash_bridge_check_alerts"];
const NOT_BUILT = "пока не реализована";

/** Failed requests and console errors, without the shell's duties and commands still to be built. */
function watchFaults(page) {
  const faults = { failedRequests: [], consoleErrors: [] };
  const excused = new Set();
  page.on("response", async (response) => {
    if (response.status() < 400) return;
    const duty = SHELL_DUTIES.some((name) => new URL(response.url()).pathname === `/ipc/${name}`);
    if (duty || (await response.text()).endsWith(NOT_BUILT)) excused.add(response.url());
    else faults.failedRequests.push(response.url());
  });
  page.on("requestfailed", (request) => faults.failedRequests.push(request.url()));
  page.on("console", (message) => {
    if (message.type() === "error") faults.consoleErrors.push({ text: message.text(), url: message.location().url });
  });
  return () => ({
    failedRequests: faults.failedRequests.filter((url) => !excused.has(url)),
    consoleErrors: faults.consoleErrors
      .filter((error) => !excused.has(error.url) && !error.text.includes(NOT_BUILT) && !error.text.startsWith("Balance error:"))
      .map((error) => error.text),
  });
}

test("the logistics page on a fresh vault shows its strip, its tabs and the empty route map", async () => {
  const app = await startApp();
  assert.equal((await call(app, "first_time_complete")).status, 200);
  const { page, context } = await openPage(await launchBrowser());
  page.setDefaultTimeout(STEP_MS);
  const faults = watchFaults(page);
  const [name, value] = app.cookie.split("=");
  await context.addCookies([{ name, value, url: app.origin }]);
  await page.goto(new URL("logistics", app.origin).href, { waitUntil: "load" });

  const cards = page.getByTestId("kpi-card");
  await cards.nth(3).getByText(/доставок ·/).waitFor();
  assert.deepEqual((await cards.allInnerTexts()).map(plain), [
    "Индекс локализации (ИЛ) 1.00 нет предыдущего снапшота",
    "Индекс распределения (ИРП) 0.00 штраф к распределению — ниже лучше",
    "Доля локализации 0.0% 0 из 0 локальных",
    "Перерасход ₽ за период 0 ₽ 0 доставок · оценка (зональная база)",
  ]);
  for (const tab of ["💸 Перерасход", "⚡ Скорость складов", "📦 План поставки", "🧮 Симулятор"])
    await page.getByRole("button", { name: tab, exact: true }).waitFor();
  await page.getByText("Нет данных о маршрутах склад → регион. Появится после синхронизации заказов с гео-данными.").waitFor();
  // Without orders the day is not saved.
  assert.equal(await page.evaluate(() => localStorage.getItem("logistics:autoSnapshotDate")), null);

  await page.getByRole("button", { name: "⚡ Скорость складов", exact: true }).click();
  await page.getByText(/📭 Refresh ещё не запускался/).waitFor();
  await page.getByRole("button", { name: "📦 План поставки", exact: true }).click();
  await page.getByRole("button", { name: "🚨 Проверить стокауты" }).waitFor();
  await page.getByRole("button", { name: "🧮 Симулятор", exact: true }).click();
  assert.equal(await page.getByRole("button", { name: "🚀 Открыть симулятор" }).isDisabled(), true);

  assert.deepEqual(faults(), { failedRequests: [], consoleErrors: [] });
});
