// The data, actions and settings pages against the real binary over a vault filled by "📅 Только за
// вчера" from the fake marketplace: the data page lists the synchronised rows, an action added
// through the editor shows in the kanban, a constant is saved, the cost-price template lands in
// Downloads, a workbook of 500 rows made by the interface's sheet module is imported as cost prices
// and its table draws a window of them that a scroll moves to the last, and the supplies tab lists
// the fake's supplies. No console error, no failed request.
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { afterEach, test } from "node:test";
import {
  call,
  launchBrowser,
  openSettingsPage,
  sheetModule,
  startAppWithWbToken,
  startFakeWb,
  stopAll,
  syncYesterdayOnPage,
} from "./harness.mjs";

afterEach(stopAll);

// Long enough for a one-day synchronisation at the test's time scale.
const STEP_MS = 60_000;

async function answer(app, command, args = {}) {
  const reply = await call(app, command, args);
  assert.equal(reply.status, 200, `${command}: ${reply.body}`);
  return JSON.parse(reply.body);
}

test("data rows, an action in the kanban, a saved constant, cost prices by template and import, and the supplies list after a sync of yesterday", async () => {
  const fake = await startFakeWb({ args: ["--token", "T"] });
  const { app } = await startAppWithWbToken(fake, { firstRunDone: true });
  const { page, problems, faults } = await openSettingsPage(await launchBrowser(), app, STEP_MS);
  const open = (path) => page.goto(new URL(path, app.origin).href, { waitUntil: "load" });

  await open("/");
  await syncYesterdayOnPage(page);

  await open("data");
  const counter = page.getByText(/^Записей: \d+ \| Страница 1 \/ \d+$/);
  await counter.waitFor();
  assert.notEqual(await counter.innerText(), "Записей: 0 | Страница 1 / 1");
  assert.ok((await page.locator("tbody tr").count()) > 0);

  await open("actions");
  await page.getByRole("button", { name: "+ Действие" }).click();
  const editor = page.getByRole("dialog", { name: "Новое действие" });
  await editor.getByPlaceholder("Описание действия...").fill("Поднять цену на мультистайлер");
  await editor.getByRole("button", { name: "Создать", exact: true }).click();
  await editor.waitFor({ state: "detached" });
  await page.getByRole("button", { name: "Kanban", exact: true }).click();
  await page.getByRole("article").getByText("Поднять цену на мультистайлер").waitFor();

  await open("settings");
  await page.getByRole("tab", { name: "Константы", exact: true }).click();
  const keys = page.locator("select").first();
  const key = (await keys.locator("option").nth(1).textContent()).trim();
  await keys.selectOption(key);
  await page.getByPlaceholder("7").fill("6.5");
  await page.getByPlaceholder("Ставка налога").fill("e2e");
  await page.getByRole("button", { name: "Сохранить", exact: true }).click();
  await page.locator("tr").filter({ hasText: key }).filter({ hasText: "e2e" }).waitFor();

  // The template of every known SKU goes into Downloads under the temporary HOME.
  const { readSheet, writeSheet } = await sheetModule();
  const skus = await answer(app, "get_unique_skus");
  assert.ok(skus.length > 0);
  await page.getByRole("tab", { name: "Атрибуты товаров", exact: true }).click();
  await page.getByRole("button", { name: "Получить шаблон" }).click();
  await page.getByRole("dialog", { name: "Скачать шаблон" }).getByRole("button", { name: "Скачать шаблон" }).click();
  const saved = page.getByRole("dialog", { name: "Шаблон сохранён" });
  const today = new Date().toISOString().slice(0, 10);
  const templatePath = join(app.home, "Downloads", `шаблон_себестоимость_${today}.xlsx`);
  await saved.getByText(templatePath, { exact: true }).waitFor();
  assert.ok(existsSync(templatePath), templatePath);
  const template = await readSheet(new Uint8Array(readFileSync(templatePath)), "xlsx");
  assert.equal(template.sheetName, "Себестоимость");
  assert.deepEqual(template.grid[0], ["nm_id", "product_name", "date", "cost_price", "wb_supply_id"]);
  assert.deepEqual(
    template.rows.map((row) => [row.nm_id, row.date]),
    skus.map((sku) => [sku.nm_id, today]),
  );
  await saved.getByRole("button", { name: "OK", exact: true }).click();

  // 500 cost prices in the template's columns, written as the interface writes workbooks.
  const costs = [
    [skus[0].nm_id, skus[0].name, "2025-01-01", 350, null],
    [skus[0].nm_id, skus[0].name, "2025-02-01", 375.5, null],
    [7_000_001, "Фен-щётка", "2025-01-15", 1200, null],
    ...Array.from({ length: 497 }, (_, i) => [8_000_000 + i, `Товар ${i}`, "2025-03-01", 100 + i, null]),
  ];
  const workbook = await writeSheet("Себестоимость", template.grid[0], costs, [12, 30, 12, 14, 14]);
  await page.getByTestId("file-input").setInputFiles({ name: "себестоимость.xlsx", mimeType: "application/octet-stream", buffer: Buffer.from(workbook) });
  await page.getByText("Найдено 500 записей").waitFor();
  await page.getByRole("button", { name: "Импортировать 500 записей" }).click();
  await page.getByText("Импортировано 500 записей себестоимости").waitFor();
  const stored = await answer(app, "get_product_attributes");
  assert.deepEqual(
    stored.map((row) => [row.nm_id, row.date, row.attribute_key, row.value, row.unit, row.wb_supply_id]).sort(),
    costs.map(([nmId, , date, value]) => [nmId, date, "cost_price", value, "руб", null]).sort(),
  );
  await page.locator("tr").filter({ hasText: "Фен-щётка" }).filter({ hasText: "1200 руб" }).waitFor();
  const drawnCosts = page.locator("[data-windowed-table] tbody tr[data-index]");
  assert.ok((await drawnCosts.count()) < 100, `${await drawnCosts.count()} of 500 rows drawn`);
  await page.locator("[data-windowed-table]").evaluate((scroller) => scroller.scrollTo(0, scroller.scrollHeight));
  await drawnCosts.filter({ hasText: "8000496" }).filter({ hasText: "596 руб" }).waitFor();
  assert.ok((await drawnCosts.count()) < 100, `${await drawnCosts.count()} of 500 rows drawn at the end`);

  await page.getByRole("tab", { name: "Поставки", exact: true }).click();
  await page.getByRole("button", { name: "🔄 Синхронизировать" }).click();
  await page.getByRole("heading", { name: /^Список поставок \([1-9]\d*\)$/ }).waitFor();
  assert.ok((await page.locator("tbody tr").count()) > 0);

  assert.deepEqual(problems.pageErrors, []);
  assert.deepEqual(faults(), { consoleErrors: [], failedRequests: [] });
});
