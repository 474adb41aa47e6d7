// The logistics page through the real `quillon --headless`: on a fresh vault the KPI strip, the
// four tabs and the empty route map; on a vault filled by "📅 Только за вчера" against the fake
// marketplace (plus recent routed orders, which the fake's old fixtures lack) the route map, a speed
// refresh run from the page to its end, the supply plan and the simulator's template saved into
// Downloads. No console error, no failed request.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterEach, test } from "node:test";
import { call, launchBrowser, makeHome, openPage, startApp, startFakeWb, stopAll, stopApp, watchPageFaults } from "./harness.mjs";

afterEach(stopAll);

const STEP_MS = 10_000;
const plain = (text) => text.replace(/\s+/g, " ").trim();

/** A page of the app at `path`, with the session cookie the launch address would set. */
async function openAt(app, path) {
  const { page, context } = await openPage(await launchBrowser());
  page.setDefaultTimeout(STEP_MS);
  const faults = watchPageFaults(page);
  const [name, value] = app.cookie.split("=");
  await context.addCookies([{ name, value, url: app.origin }]);
  await page.goto(new URL(path, app.origin).href, { waitUntil: "load" });
  return { page, faults };
}

test("the logistics page on a fresh vault shows its strip, its tabs and the empty route map", async () => {
  const app = await startApp();
  assert.equal((await call(app, "first_time_complete")).status, 200);
  const { page, faults } = await openAt(app, "logistics");

  const cards = page.getByTestId("kpi-card");
  await cards.nth(3).getByText(/доставок ·/).waitFor();
  assert.deepEqual((await cards.allInnerTexts()).map(plain), [
    "Индекс локализации (ИЛ) 1,00 нет предыдущего снапшота",
    "Индекс распределения (ИРП) 0,00 штраф к распределению — ниже лучше",
    "Доля локализации 0,0% 0 из 0 локальных",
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

const sql = (db, statements) => execFileSync("sqlite3", [db, statements], { encoding: "utf8" });
const CENTRE = "Центральный федеральный округ";
const VOLGA = "Приволжский федеральный округ";

/** Orders of the last days shipped from Коледино (ЦФО), to buyers in ЦФО and ПФО. */
function addRoutedOrders(db) {
  const orders = [...Array(12).keys()].map((i) => {
    const district = i % 3 === 0 ? VOLGA : CENTRE;
    return `(date('now', 'localtime', '-${1 + (i % 5)} days'), 1234567, 'e2e-${i}', 0, 'Коледино', 'Россия', '${district}')`;
  });
  sql(
    db,
    `INSERT INTO orders_geo (date, nm_id, srid, is_cancel, warehouse, country_name, oblast_okrug_name) VALUES ${orders.join(", ")};` +
      "INSERT OR IGNORE INTO known_skus (nm_id, product_name) VALUES (1234567, 'Мультистайлер');",
  );
}

test("after a sync of yesterday the route map and the plan show and the simulator saves its template", async () => {
  const fake = await startFakeWb({ args: ["--token", "T"] });
  // The public card host takes no token, while a fake started with one refuses every request
  // without it: the speed refresh polls a second fake of its own.
  const publicHost = await startFakeWb();
  const home = makeHome();
  const env = { QUILLON_WB_BASE_URL: fake.base, QUILLON_WB_PUBLIC_BASE_URL: `${publicHost.base}/public` };
  const data = join(home, "Documents", "Quillon", "data");
  let app = await startApp({ home, env });
  assert.equal((await call(app, "first_time_complete")).status, 200);
  await stopApp(app);
  const connection = { token: "T", last_validated: null, active: true, additional_params: {} };
  writeFileSync(
    join(data, "user_profile.json"),
    JSON.stringify({ sellers: [{ id: "seller_a", name: "a", marketplaces: { wildberries: connection } }], spreadsheet_id: null }),
  );

  app = await startApp({ home, env });
  let { page, faults } = await openAt(app, "");
  await page.getByRole("button", { name: "📅 Только за вчера" }).click();
  await page.getByText("✅ Интервальная синхронизация полностью завершена!").first().waitFor({ timeout: 120_000 });
  await page.getByRole("button", { name: "❌ Отменить" }).waitFor({ state: "detached" });
  assert.deepEqual(faults(), { failedRequests: [], consoleErrors: [] });
  // The public card host stays up for the speed refresh below.
  await page.context().browser().close();
  await stopApp(app);

  addRoutedOrders(join(data, "primary.db"));
  app = await startApp({ home, env });
  ({ page, faults } = await openAt(app, "logistics"));
  await page.getByTestId("kpi-card").nth(3).getByText(/доставок ·/).waitFor();
  assert.equal(await page.getByTestId("kpi-card").count(), 4);
  const heatmap = page.getByTestId("route-heatmap");
  await heatmap.waitFor();
  await page.getByRole("button", { name: "Заказы", exact: true }).click();
  const transfer = heatmap.locator("td[title^='ЦФО → ПФО']");
  assert.equal(plain(await transfer.innerText()), "4");

  await page.getByRole("button", { name: "⚡ Скорость складов", exact: true }).click();
  await page.getByRole("button", { name: "🔄 Обновить (≈5 мин)" }).click();
  await page.getByText(/^Refresh запущен: /).waitFor();
  await page.getByText(/^✓ Refresh завершён: \d+ snapshots сохранено за/).waitFor({ timeout: 60_000 });

  await page.getByRole("button", { name: "📦 План поставки", exact: true }).click();
  await page.getByText(/^Рекомендация куда отправить следующую поставку \(\d+ SKU\)$/).waitFor();
  await page.getByRole("button", { name: "🧮 Симулятор", exact: true }).click();
  await page.getByRole("button", { name: "🚀 Открыть симулятор" }).click();
  const dialog = page.getByRole("dialog");
  await dialog.getByLabel("SKU").selectOption("1234567");
  await dialog.getByLabel("Склад назначения").selectOption("Казань");
  await dialog.getByLabel("Количество").fill("30");
  await dialog.getByText("Готово к расчёту: 1 симуляция").waitFor();
  await dialog.getByRole("button", { name: "🧮 Симулировать" }).click();
  await dialog.getByText(/^(Экономия|Доп\. расход): /).waitFor();
  await dialog.getByRole("button", { name: "📋 Создать XLSX поставки" }).click();
  const saved = await dialog.getByText(/^✓ Шаблон сохранён: /).innerText();
  const path = saved.replace("✓ Шаблон сохранён: ", "");
  assert.match(path, /Downloads\/simulator-supply-\d{4}-\d{2}-\d{2}\.xlsx$/);
  assert.ok(existsSync(path), path);
  assert.deepEqual(faults(), { failedRequests: [], consoleErrors: [] });
});
