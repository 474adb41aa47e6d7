// The finance page on a fresh vault, end to end: three operations entered through the journal's
// editor, a mapping rule that categorises the uncategorised one, then the overview, the profit and
// loss and the accounts drawn from them.
import assert from "node:assert/strict";
import { afterEach, test } from "node:test";
import { call, launchBrowser, openPage, startApp, stopAll, watchPageFaults } from "./harness.mjs";

afterEach(stopAll);

// Long enough for a report and its charts; short enough that a waiting check gives up soon.
const STEP_MS = 10_000;

/** Text with every run of blanks (the grouping U+00A0 among them) as one space. */
const plain = (text) => text.replace(/\s+/g, " ").trim();

/** The control of the editor field whose label reads `label`. */
const field = (dialog, label) =>
  dialog.locator("label").filter({ has: dialog.page().getByText(label, { exact: true }) }).locator("select, input, textarea");

/** Fills the journal's editor field by field and saves; a new operation is dated today. */
async function addOperation(page, { direction, amount, account, toAccount, category, description }) {
  await page.getByRole("button", { name: "+ Добавить операцию" }).click();
  const dialog = page.getByRole("dialog");
  await field(dialog, "Направление").selectOption({ label: direction });
  await field(dialog, "Сумма ₽").fill(amount);
  await field(dialog, toAccount ? "Со счёта" : "Счёт").selectOption({ label: account });
  if (toAccount) await field(dialog, "На счёт").selectOption({ label: toAccount });
  if (category) await field(dialog, "Категория").selectOption({ label: category });
  if (description) await field(dialog, "Назначение / описание").fill(description);
  await dialog.getByRole("button", { name: "Сохранить" }).click();
  await dialog.waitFor({ state: "detached" });
}

const openTab = (page, name) => page.getByRole("tab", { name, exact: true }).click();

/** The texts of the elements `locator` finds, once there are `count` of them. */
async function textsOf(locator, count) {
  await locator.nth(count - 1).waitFor();
  assert.equal(await locator.count(), count);
  return (await locator.allInnerTexts()).map(plain);
}

test("operations entered in the journal, a rule that categorises one, and the reports over them", async () => {
  const app = await startApp();
  assert.equal((await call(app, "first_time_complete")).status, 200);
  const browser = await launchBrowser();
  const { page, context, problems } = await openPage(browser);
  page.setDefaultTimeout(STEP_MS);
  const faults = watchPageFaults(page);
  // The session cookie the launch address would set, so that the page opens on the journal at once.
  const [name, value] = app.cookie.split("=");
  await context.addCookies([{ name, value, url: app.origin }]);
  await page.goto(new URL("finances?tab=journal", app.origin).href, { waitUntil: "load" });

  await page.getByText("Нет операций. Нажмите «+ Добавить операцию» или импортируйте выписку.").waitFor();
  await addOperation(page, { direction: "Поступление", amount: "150 000", account: "Точка Банк", category: "Выручка WB", description: "Оплата по договору 7" });
  await addOperation(page, { direction: "Списание", amount: "40000,00", account: "Точка Банк", description: "Аренда офиса" });
  await addOperation(page, { direction: "Перевод", amount: "25000", account: "Точка Банк", toAccount: "Сбер Бизнес" });

  const rows = page.getByTestId("journal-row");
  const journal = (await textsOf(rows, 3)).sort();
  assert.ok(journal[0].includes("↑ Списание −40 000,00") && journal[0].includes("Аренда офиса"), journal[0]);
  assert.ok(journal[1].includes("↓ Поступление +150 000,00") && journal[1].includes("Оплата по договору 7"), journal[1]);
  assert.ok(journal[2].includes("⇄ Перевод 25 000,00") && journal[2].includes("Точка Банк → Сбер Бизнес"), journal[2]);
  assert.equal(
    plain(await page.getByTestId("journal-summary").innerText()),
    "Операций 3 Поступления +150 000,00 ₽ Списания −40 000,00 ₽ Сальдо +110 000,00 ₽",
  );
  const expenseCategory = rows.filter({ hasText: "Аренда офиса" }).getByLabel("Категория операции");
  assert.equal(await expenseCategory.evaluate((select) => select.selectedOptions[0].text), "— без категории —");

  await openTab(page, "Справочники");
  await page.getByRole("button", { name: "Правила", exact: true }).click();
  await page.getByText("Правил нет. Создайте первое правило, чтобы автоматизировать категоризацию.").waitFor();
  await page.getByRole("button", { name: "+ Новое правило" }).click();
  const ruleDialog = page.getByRole("dialog");
  await field(ruleDialog, "Поле сопоставления").selectOption({ label: "Назначение платежа содержит" });
  await field(ruleDialog, "Значение").fill("Аренда");
  await field(ruleDialog, "Категория").selectOption({ label: "Аренда" });
  await ruleDialog.getByRole("button", { name: "Сохранить" }).click();
  assert.deepEqual(await textsOf(page.getByTestId("rule-row"), 1), ["10 Назначение содержит Аренда Аренда Изменить Удалить"]);
  await page.getByRole("button", { name: "Применить к неклассифицированным" }).click();
  assert.equal(
    await page.getByRole("status").innerText(),
    "Правила применены к неклассифицированным операциям. Обновлено: 1.",
  );

  await openTab(page, "Журнал");
  await rows.nth(2).waitFor();
  assert.equal(await expenseCategory.evaluate((select) => select.selectedOptions[0].text), "Аренда");

  await openTab(page, "Обзор");
  const cards = await textsOf(page.getByTestId("kpi-card"), 4);
  // Nothing before this quarter, so no card has a previous value to compare with.
  assert.deepEqual(
    cards.map((card) => card.replace(/ нет данных за прошлый период$/, "")),
    ["💰 Баланс 110K ₽", "📈 Поступления 150K ₽", "📉 Списания 40K ₽", "📊 Чистый поток 110K ₽"],
  );
  const exactIncome = await page.getByTestId("kpi-card").nth(1).getByText("150K ₽").getAttribute("title");
  assert.equal(plain(exactIncome), "150 000,00 ₽");
  // The cash flow and the expense structure, each drawn by the chart library.
  await page.locator("[data-testid=chart] canvas").nth(1).waitFor();
  assert.equal(await page.getByTestId("chart").count(), 2);
  await page.getByText("Нет операций с контрагентами за период").waitFor();

  await openTab(page, "P&L");
  const groups = await textsOf(page.getByTestId("group-row"), 4);
  assert.ok(groups[0].startsWith("▼ Выручка 150K"), groups[0]);
  assert.ok(groups.some((group) => group.startsWith("▼ Постоянные расходы 40K")), groups.join(" | "));
  for (const line of ["↳ Выручка WB", "↳ Аренда"]) await page.getByRole("cell", { name: line, exact: true }).waitFor();
  const derived = await textsOf(page.getByTestId("derived-row"), 4);
  assert.ok(derived[2].startsWith("✅ Чистая прибыль 110K"), derived[2]);

  await openTab(page, "По счетам");
  const accounts = await textsOf(page.getByTestId("account-card"), 10);
  assert.ok(accounts[0].startsWith("🏦 Точка Банк 85K ₽"), accounts[0]);
  assert.ok(accounts[1].startsWith("🏦 Сбер Бизнес 25K ₽"), accounts[1]);
  const total = async (title) => plain(await page.getByText(title, { exact: true }).first().locator("..").innerText());
  assert.equal(await total("Операционный баланс"), "Операционный баланс Банки + касса 110 000,00 ₽");
  assert.equal(await total("Всего"), "Всего По всем счетам 110 000,00 ₽");

  assert.deepEqual(problems.pageErrors, []);
  assert.deepEqual(faults(), { consoleErrors: [], failedRequests: [] });
});
