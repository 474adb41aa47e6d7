// The import tab and the cash bridge on a fresh vault, end to end: a spreadsheet of five operations
// made with the interface's own sheet writer goes through the wizard into the journal and is
// refused as duplicates the second time; a Tochka statement is previewed and imported; the cash
// bridge saves its first scenario and draws the forecast. A CSV with decimal commas and grouping
// blanks reaches the journal with its amounts as written.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { afterEach, test } from "node:test";
import { call, launchBrowser, openAppPage, openPage, sheetModule, startApp, stopAll, watchPageFaults } from "./harness.mjs";

afterEach(stopAll);

const here = dirname(fileURLToPath(import.meta.url));
const STEP_MS = 10_000;
const plain = (text) => text.replace(/\s+/g, " ").trim();

async function answer(app, command, args = {}) {
  const reply = await call(app, command, args);
  assert.equal(reply.status, 200, `${command}: ${reply.body}`);
  return JSON.parse(reply.body);
}

test("a spreadsheet and a statement imported through the import tab, and the cash bridge's first forecast", async () => {
  const { writeSheet } = await sheetModule();
  const workbook = await writeSheet(
    "ДДС",
    ["Дата", "Сумма", "Счёт", "Назначение"],
    [
      ["03.03.2025", "150 000,00", "Точка Банк", "Оплата по договору 7"],
      ["04.03.2025", "-40 000", "Точка Банк", "Аренда офиса"],
      ["05.03.2025", -1234.5, "Точка Банк", "Связь"],
      ["06.03.2025", "\u22125 000", "Наличные", "Канцелярия"],
      ["07.03.2025", 20_000, "Наличные", "Наличная выручка"],
    ],
    [12, 12, 14, 24],
  );

  const app = await startApp();
  assert.equal((await call(app, "first_time_complete")).status, 200);
  const browser = await launchBrowser();
  const { page, context, problems } = await openPage(browser);
  page.setDefaultTimeout(STEP_MS);
  const faults = watchPageFaults(page);
  const [name, value] = app.cookie.split("=");
  await context.addCookies([{ name, value, url: app.origin }]);
  // The rows the wizard built, as its preview sent them.
  let previewed = null;
  page.on("request", (request) => {
    if (new URL(request.url()).pathname === "/ipc/dds_preview_import_rows") previewed = JSON.parse(request.postData());
  });
  await page.goto(new URL("finances?tab=import", app.origin).href, { waitUntil: "load" });

  // The spreadsheet through the four steps.
  await page.getByLabel("Что импортируем").selectOption("excel");
  await page.getByTestId("file-input").setInputFiles({ name: "history.xlsx", mimeType: "application/octet-stream", buffer: Buffer.from(workbook) });
  await page.getByRole("button", { name: "Далее: сопоставить колонки →" }).click();
  await page.getByRole("button", { name: "Далее: справочники →" }).click();
  await page.getByTestId("value-row").nth(1).waitFor();
  await page.getByRole("button", { name: "Далее: предпросмотр →" }).click();
  await page.getByRole("button", { name: "Импортировать (5)" }).click();
  await page.getByText("Импортировано 5 из 5. Пропущено дубликатов: 0.").waitFor();
  const journal = await answer(app, "dds_list_transactions", { filter: null });
  assert.equal(journal.length, 5);
  assert.deepEqual(journal.map((t) => [t.date, t.direction, t.amount]).sort(), [
    ["2025-03-03", "income", 150000],
    ["2025-03-04", "expense", 40000],
    ["2025-03-05", "expense", 1234.5],
    ["2025-03-06", "expense", 5000],
    ["2025-03-07", "income", 20000],
  ]);

  // The same file again: every row is a duplicate, and a commit of it inserts nothing.
  await page.getByTestId("file-input").setInputFiles({ name: "history.xlsx", mimeType: "application/octet-stream", buffer: Buffer.from(workbook) });
  await page.getByRole("button", { name: "Далее: сопоставить колонки →" }).click();
  await page.getByRole("button", { name: "Далее: справочники →" }).click();
  await page.getByRole("button", { name: "Далее: предпросмотр →" }).click();
  assert.equal(await page.getByRole("button", { name: "Импортировать (0)" }).isDisabled(), true);
  const again = await answer(app, "dds_commit_import_rows", { rows: previewed.rows, fileBytes: [...workbook], fileName: "history.xlsx" });
  assert.deepEqual([again.inserted, again.skipped], [0, 5]);
  assert.equal((await answer(app, "dds_list_transactions", { filter: null })).length, 5);

  // A Tochka statement into the first bank account.
  await page.getByLabel("Что импортируем").selectOption("bank");
  await page.getByRole("option", { name: "Точка Банк" }).first().waitFor({ state: "attached" });
  const statement = readFileSync(join(here, "..", "app", "ledger", "fixtures", "statements", "tochka.csv"));
  await page.getByTestId("file-input").setInputFiles({ name: "tochka.csv", mimeType: "text/csv", buffer: statement });
  await page.getByTestId("statement-preview").waitFor();
  await page.getByRole("button", { name: "Импортировать (3)" }).click();
  await page.getByText("Импортировано 3 из 3 операций. Пропущено дубликатов: 0.").waitFor();
  assert.equal((await answer(app, "dds_list_transactions", { filter: null })).length, 8);

  // The cash bridge: the first recalculation saves a scenario and draws its forecast.
  await page.getByRole("tab", { name: "💰 Кассовый мост", exact: true }).click();
  await page.getByRole("button", { name: "🔄 Пересчитать" }).click();
  await page.getByText("Пересчитано ✓").waitFor();
  const scenarios = await answer(app, "cash_bridge_list_scenarios");
  assert.equal(scenarios.length, 1);
  await page.getByRole("option", { name: scenarios[0].name }).waitFor({ state: "attached" });
  const points = await page.getByTestId("balance-chart").locator("circle").count();
  assert.ok(points >= 2, `chart points: ${points}`);
  const waterfall = plain(await page.getByTestId("waterfall").innerText());
  assert.ok(waterfall.includes("Остаток на начало") && waterfall.includes("Остаток на конец"), waterfall);

  assert.deepEqual(problems.pageErrors, []);
  assert.deepEqual(faults(), { consoleErrors: [], failedRequests: [] });
});

test("a CSV history keeps its decimal commas and grouping blanks from the file to the journal", async () => {
  const csv = "Дата;Сумма;Назначение\n03.03.2025;-3000,50;Аренда\n04.03.2025;1 500,50;Возврат\n05.03.2025;12 345;Выручка\n";
  const app = await startApp();
  assert.equal((await call(app, "first_time_complete")).status, 200);
  const { page, problems, faults } = await openAppPage(await launchBrowser(), app, STEP_MS);
  await page.goto(new URL("finances?tab=import", app.origin).href, { waitUntil: "load" });

  await page.getByLabel("Что импортируем").selectOption("excel");
  await page.getByTestId("file-input").setInputFiles({ name: "history.csv", mimeType: "text/csv", buffer: Buffer.from(csv) });
  await page.getByRole("button", { name: "Далее: сопоставить колонки →" }).click();
  await page.getByRole("button", { name: "Далее: справочники →" }).click();
  await page.getByRole("button", { name: "Далее: предпросмотр →" }).click();
  await page.getByRole("button", { name: "Импортировать (3)" }).click();
  await page.getByText("Импортировано 3 из 3. Пропущено дубликатов: 0.").waitFor();
  const journal = await answer(app, "dds_list_transactions", { filter: null });
  assert.deepEqual(journal.map((t) => [t.date, t.direction, t.amount]).sort(), [
    ["2025-03-03", "expense", 3000.5],
    ["2025-03-04", "income", 1500.5],
    ["2025-03-05", "income", 12345],
  ]);

  await page.getByRole("tab", { name: "Журнал", exact: true }).click();
  await page.getByTestId("journal-row").first().waitFor();
  const rows = (await page.getByTestId("journal-row").allInnerTexts()).map(plain);
  const rent = rows.find((row) => row.includes("Аренда"));
  assert.match(rent ?? "", /[−-]3 000,50/, rows.join("\n"));

  assert.deepEqual(problems.pageErrors, []);
  assert.deepEqual(faults(), { consoleErrors: [], failedRequests: [] });
});
