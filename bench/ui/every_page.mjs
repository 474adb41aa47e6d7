// Every page of the interface, its tabs and sub-tabs, its main dialogs, and a period change and a
// filter where the page has them (on the reputation tab a year too, and the reviews' next page; the
// journal's next page and the preview of a 5,000-line bank statement), in Chromium over a large
// seller's whole vault
// (bench/support/seller_home.mjs: the one SELLER_VAULT_HOME names, else made now, 1,000 products ×
// 365 days unless SELLER_VAULT_SIZE says "<products>x<days>"), the real binary serving the built
// interface. Each step is timed from its click (or the navigation, for the data page, which the menu
// does not list) until the page drew its content with no read under way
// (bench/support/browser_steps.mjs), and measured meanwhile: the bytes the page received for its
// /ipc/ reads and the largest answer (in characters of its JSON), the JavaScript heap, the longest
// task, and, while its reads run, whether a click elsewhere on the page is handled, `get_status`
// answered and another page's read answered within 200 ms. At the end a table of every figure
// beside its goal (drawn ≤ 1 s, an answer ≤ 1 MB, no task over 200 ms, heap ≤ 150 MB, the click,
// the status and the other read each ≤ 200 ms) and how many steps meet each. A step that cannot be
// taken (its control is not there) is named and skipped; one that does not settle within three
// minutes is named too, and the application and the page are started again for the next steps. With
// EVERY_PAGE_READS set, each step's three slowest reads.
//
//   node bench/ui/every_page.mjs [build folder, default build]
import { join, resolve } from "node:path";
import { stopIfOnlyLoading } from "../support/load_only.mjs";

const build = resolve(process.argv[2] ?? "build");
process.env.QUILLON_BIN ??= join(build, "app", "quillon");
process.env.QUILLON_UI_DIST ??= join(build, "ui", "dist");
const { call, launchBrowser, makeHome, openAppPage, stopAll } = await import("../../tests/e2e/harness.mjs");
const { watchSteps } = await import("../support/browser_steps.mjs");
const { sellerHome, startOnHome } = await import("../support/seller_home.mjs");
stopIfOnlyLoading();

const STEP_MS = 180_000;
// A control a step needs that is not there within this long: the step is skipped.
const FIND_MS = 15_000;

const GOALS = [
  { key: "ms", label: "drawn", unit: "ms", goal: 1000 },
  { key: "largestKiB", label: "largest answer", unit: "KiB", goal: 1024 },
  { key: "longest", label: "longest task", unit: "ms", goal: 200 },
  { key: "heldMB", label: "heap", unit: "MB", goal: 150 },
  { key: "pressMs", label: "click answered", unit: "ms", goal: 200 },
  { key: "statusMs", label: "get_status", unit: "ms", goal: 200 },
  { key: "otherMs", label: "another page's read", unit: "ms", goal: 200 },
];

// A read of the dashboard's, for the steps that must not hold it up.
const DASHBOARD_READ = ["get_dashboard_frame", {}];

const results = [];
const skipped = [];
let browser;
let home;
// The application and the page the steps run on.
let session;
let page;
let steps;

async function startSession() {
  const app = await startOnHome(home);
  await call(app, "first_time_complete");
  const opened = await openAppPage(browser, app, STEP_MS, { outsideAsPixel: true });
  page = opened.page;
  steps = await watchSteps(page, app, call);
  session = { app, ...opened };
  // Any page first, so that the browser holds the interface's files as a seller's would.
  await page.goto(new URL("settings", app.origin).href, { waitUntil: "load" });
}

async function restartSession() {
  await session.context.close().catch(() => {});
  session.app.child.kill("SIGKILL");
  await session.app.exited;
  await startSession();
}

/**
 * Measures one step and prints its line; a step whose control is missing is named and skipped, one
 * that does not settle in time is named and the session started again.
 */
async function step(label, act, options = {}) {
  let measured;
  try {
    measured = await steps.step(act, { probes: true, deadlineMs: STEP_MS, ...options });
  } catch (error) {
    skipped.push(`${label} (${String(error.message).split("\n")[0]})`);
    console.log(`${label.padEnd(40)} skipped: ${String(error.message).split("\n")[0]}`);
    await page.keyboard.press("Escape").catch(() => {});
    return;
  }
  if (measured.timedOut) {
    results.push({ label, timedOut: true });
    console.log(`${label.padEnd(40)} did not settle within ${STEP_MS / 1000} s; the application and the page start again`);
    await restartSession();
    return;
  }
  const row = { label, ...measured, largestKiB: measured.largest / 1024, receivedKiB: measured.bytes / 1024 };
  results.push(row);
  const figures = GOALS.map(({ key, label: name, unit, goal }) =>
    row[key] === null ? null : `${name} ${row[key].toFixed(0)} ${unit}${row[key] > goal ? " (over)" : ""}`,
  ).filter(Boolean);
  console.log(`${label.padEnd(40)} ${figures.join(", ")}, received ${row.receivedKiB.toFixed(0)} KiB`);
  if (process.env.EVERY_PAGE_READS) {
    for (const read of [...measured.reads].sort((a, b) => b.ms - a.ms).slice(0, 3)) {
      console.log(`    ${read.command} ${read.ms.toFixed(0)} ms, ${(read.size / 1024).toFixed(0)} KiB, begun at +${read.after.toFixed(0)} ms`);
    }
  }
}

const find = (locator) => locator.first().waitFor({ timeout: FIND_MS }).then(() => locator.first());
const click = (locator) => async () => (await find(locator)).click();
const tab = (name) => click(page.getByRole("tab", { name, exact: typeof name === "string" }));
const button = (name) => click(page.getByRole("button", { name, exact: typeof name === "string" }));
const menu = (name) => click(page.getByRole("link", { name }));
// A tab shown for the steps after it, not timed; where it is not there (its page did not settle),
// those steps are skipped by their own controls.
const showTab = (name) => tab(name)().catch(() => {});
// Inside the dialog, near its top left corner: a press there neither closes nor changes it.
const inDialog = async () => {
  const box = await page.getByRole("dialog").first().boundingBox();
  return { x: box.x + 6, y: box.y + 6 };
};
async function dialog(label, open) {
  await step(label, open, { pressAt: inDialog });
  await page.keyboard.press("Escape");
}

async function dashboard() {
  await step("dashboard", menu("Дашборды"), { needed: "get_dashboard_frame" });
  for (const name of ["🔴 Сегодня", "Ежедневный", "Реклама", "Паттерны", "Склад", "Факторный анализ"]) {
    await step(`dashboard: ${name}`, tab(name));
  }
  await showTab("Ежедневный");
  const filters = page.getByRole("toolbar", { name: "Фильтры" });
  await step("dashboard: period 7 days", async () => (await find(filters.locator("label", { hasText: "Сравнение" }).locator("select"))).selectOption("7d"));
  const sku = filters.locator("label", { hasText: "SKU" }).locator("select");
  await step("dashboard: one product", async () => {
    const select = await find(sku);
    await select.selectOption({ index: 1 });
  });
  await sku.first().selectOption("").catch(() => {});
}

async function monitoring() {
  await step("monitoring: reputation", menu("Мониторинг"), { needed: "get_reputation_overview" });
  for (const name of [/Список отзывов/, /Здоровье товаров/, /Инсайты/, /Вопросы/, /Распределение/]) {
    await step(`monitoring: ${String(name).slice(1, -1)}`, tab(name));
  }
  await step("monitoring: period 30 days", button("30 дней"));
  await step("monitoring: period a year", button("Год"));
  await showTab(/Список отзывов/);
  await step("monitoring: reviews next page", button("Вперёд »"));
  await step("monitoring: reviews rated 5", button("5★"));
  await dialog("monitoring: a review's details", click(page.locator("tr").filter({ has: page.locator("td") }).nth(0)));
  await step("monitoring: compliance", tab("Дозорник"), { needed: "get_compliance_summary" });
  for (const name of [/Удержания/, /Замеры/, /Маркировка/, /Антифрод/, /Габариты/]) {
    await step(`monitoring: compliance ${String(name).slice(1, -1)}`, tab(name));
  }
  await step("monitoring: compliance 90 days", button("90 дней"));
  await dialog("monitoring: a penalty's details", click(page.locator("tr").filter({ has: page.locator("td") }).nth(0)));
}

async function logistics() {
  await step("logistics: overspend", menu("Логистика"), { needed: "compute_localization_index_now" });
  await step("logistics: period 90 days", async () => (await find(page.locator("label", { hasText: "Период:" }).locator("select"))).selectOption("90"));
  await step("logistics: warehouse speed", button("⚡ Скорость складов"));
  await step("logistics: priority map", button("Карта приоритетов"));
  await step("logistics: regions covered", button("Покрытие регионов"));
  await step("logistics: supply plan", button("📦 План поставки"));
  await step("logistics: simulator", button("🧮 Симулятор"));
  await dialog("logistics: the simulator", button(/Открыть симулятор/));
  await step("logistics: overspend again", button("💸 Перерасход"));
}

async function dataPage() {
  await step("data: metric rows", () => page.goto(new URL("data", session.app.origin).href), { opens: "get_metric_rows_page" });
  for (const name of [/^Campaign Stats/, /^Stocks Products/, /^Sizes \/ Offices/, /^Analytics/, /^NormalizedMetrics/]) {
    await step(`data: ${String(name).slice(2, -1).replace("\\", "")}`, tab(name));
  }
  await step("data: next page", button("Вперёд »"));
  await step("data: search", async () => (await find(page.getByPlaceholder("Название, SKU..."))).fill("Футболка"), { other: DASHBOARD_READ });
}

async function actions() {
  await step("actions", menu("Действия"), { needed: "get_unique_skus" });
  await step("actions: search", async () => (await find(page.getByPlaceholder(/Поиск по дате/))).fill("Футболка"));
  await dialog("actions: a new action", button("+ Действие"));
}

async function finances() {
  await step("finances: overview", menu("Финансы (ДДС)"), { needed: "dds_get_overview" });
  await step("finances: this year", button("Текущий год"));
  for (const name of ["P&L", "По счетам", "Журнал", "💰 Кассовый мост", "Импорт", "Справочники"]) {
    await step(`finances: ${name}`, tab(name), { other: ["get_constants", {}] });
  }
  await showTab("Журнал");
  await step("finances: journal next page", button("След. →"), { needed: "dds_journal_page" });
  await step("finances: journal search", async () => {
    await (await find(page.getByPlaceholder("по назначению / контрагенту"))).fill("аренда");
    await (await find(page.getByRole("button", { name: "Применить", exact: true }))).click();
  });
  await dialog("finances: a new operation", button("+ Добавить операцию"));
  await tab("Импорт")();
  await (await find(page.getByLabel("Что импортируем"))).selectOption("bank");
  await step(
    `finances: statement preview of ${STATEMENT_LINES} lines`,
    async () => {
      // The file input is hidden behind its drop zone: it is there, not seen.
      const input = page.getByTestId("file-input").first();
      await input.waitFor({ state: "attached", timeout: FIND_MS });
      await input.setInputFiles({ name: "statement.csv", mimeType: "text/csv", buffer: tochkaStatement(STATEMENT_LINES) });
    },
    { needed: "dds_preview_statement" },
  );
}

const STATEMENT_LINES = 5000;

/** A Tochka statement of `lines` operations (a credit or a debit each, on the days of 2024), in its own layout. */
function tochkaStatement(lines) {
  const header = "Дата операции;Счёт;Валюта;Вид;Код;Направление;Сумма;c7;c8;c9;Назначение платежа;Плательщик;Счёт плательщика;ИНН плательщика;c14;c15;c16;c17;c18;Получатель;Счёт получателя;ИНН получателя";
  const rows = Array.from({ length: lines }, (_, n) => {
    const day = new Date(Date.UTC(2024, 0, 1 + (n % 366)));
    const date = `${String(day.getUTCDate()).padStart(2, "0")}.${String(day.getUTCMonth() + 1).padStart(2, "0")}.${day.getUTCFullYear()}`;
    const amount = `${100 + n},${String(n % 100).padStart(2, "0")}`;
    return n % 3 === 0
      ? `${date};;;;;Зачисление;${amount};;;;Оплата по договору ${n};ООО Покупатель ${n % 40};;77${String(n % 40).padStart(8, "0")};;;;;;;;`
      : `${date};;;;;Списание;-${amount};;;;Аренда склада ${n};;;;;;;;;ИП Поставщик ${n % 60};;50${String(n % 60).padStart(10, "0")}`;
  });
  return Buffer.from(`\ufeff${[header, ...rows].join("\r\n")}\r\n`);
}

async function alerts() {
  await step("alerts", menu("Алерты"), { needed: "notifications_list" });
  await step("alerts: unread only", async () => (await find(page.getByLabel(/Только непрочитанные/))).check());
}

async function settings() {
  await step("settings", menu("Настройки"), { needed: "get_constants", other: ["dds_get_accounts", {}] });
  for (const name of ["Налогообложение", "Атрибуты товаров", "Поставки", "Планы", "Уведомления", "Шаблоны ответов", "База данных", "Экспорт", "Константы"]) {
    await step(`settings: ${name}`, tab(name), { other: ["dds_get_accounts", {}] });
  }
  await tab("База данных")();
  await step("settings: integrity check", button("🔍 Проверить целостность БД"), { other: DASHBOARD_READ });
}

function printTable() {
  const header = ["step".padEnd(40), ...GOALS.map(({ label, unit, goal }) => `${label} ≤ ${goal} ${unit}`.padStart(24)), "received KiB".padStart(14)];
  console.log(`\n${header.join(" ")}`);
  for (const row of results) {
    if (row.timedOut) {
      console.log(`${row.label.padEnd(40)} ${`> ${STEP_MS} ✗`.padStart(24)} (did not settle)`);
      continue;
    }
    const cells = GOALS.map(({ key, goal }) => {
      if (row[key] === null) return "-".padStart(24);
      return `${row[key].toFixed(0)}${row[key] > goal ? " ✗" : " ✓"}`.padStart(24);
    });
    console.log(`${row.label.padEnd(40)} ${cells.join(" ")} ${row.receivedKiB.toFixed(0).padStart(14)}`);
  }
  console.log("");
  for (const { key, label, unit, goal } of GOALS) {
    // A step that did not settle misses the time it is drawn in, and had no other figure.
    const measured = results.filter((row) => (row.timedOut ? key === "ms" : row[key] !== null));
    const met = measured.filter((row) => !row.timedOut && row[key] <= goal).length;
    console.log(`${`${label} ≤ ${goal} ${unit}:`.padEnd(32)} ${met} of ${measured.length} steps`);
  }
  const all = results.filter((row) => !row.timedOut && GOALS.every(({ key, goal }) => row[key] === null || row[key] <= goal)).length;
  console.log(`${"every goal:".padEnd(32)} ${all} of ${results.length} steps`);
  console.log(`largest heap after a step, before its collection: ${steps.heapPeakMB().toFixed(1)} MB`);
  if (skipped.length) console.log(`skipped: ${skipped.join("; ")}`);
}

home = sellerHome(build, makeHome);
try {
  browser = await launchBrowser();
  await startSession();
  await step("sync page", menu("Синхронизация"), { needed: "get_unique_skus" });
  await dashboard();
  await monitoring();
  await logistics();
  await dataPage();
  await actions();
  await finances();
  await alerts();
  await settings();
  printTable();
  const { consoleErrors } = session.faults();
  console.log(`console errors: ${consoleErrors.length + session.problems.pageErrors.length}`);
} finally {
  await stopAll();
  session?.app.child.kill();
}
