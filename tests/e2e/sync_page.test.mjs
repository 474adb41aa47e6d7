// The sync page against the real binary and the fake marketplace: a token typed on "/" connects the
// seller, the catch-up on an empty vault points to the period load, "📅 Только за вчера" runs to its
// end with the cancel button shown meanwhile, and the dashboard then shows the synchronised day in its
// KPI panel. No console error, no failed request, and the token never reaches the console or storage.
// Against a marketplace that answers 500 to everything, the same run shows as an error.
import assert from "node:assert/strict";
import { afterEach, test } from "node:test";
import { execFileSync } from "node:child_process";
import {
  call,
  launchBrowser,
  localYesterday,
  noteShownTexts,
  openSettingsPage,
  startApp,
  startAppWithWbToken,
  startFakeWb,
  stopAll,
  stopApp,
} from "./harness.mjs";

afterEach(stopAll);

// Long enough for a one-day synchronisation at the test's time scale.
const STEP_MS = 60_000;
const TOKEN = "e2e-sync-page-token";
const COLD_START = "Данных ещё нет. Для первой загрузки выберите период ниже («Загрузить за период»).";
// The daily KPI panel's default cards, in order.
const DEFAULT_CARDS = ["Выручка", "Чистая прибыль", "Валовая рент.", "Чистая рент.", "Заказы", "Выкупы", "DRR", "Реклама"];

test("connect the cabinet, catch up on an empty vault, sync yesterday, then the dashboard shows the day", async () => {
  const fake = await startFakeWb({ args: ["--token", TOKEN] });
  const app = await startApp({ env: { QUILLON_WB_BASE_URL: fake.base } });
  assert.equal((await call(app, "first_time_complete")).status, 200);
  const { page, problems, faults } = await openSettingsPage(await launchBrowser(), app, STEP_MS);
  const consoleLines = [];
  page.on("console", (message) => consoleLines.push(message.text()));
  await page.goto(new URL("/", app.origin).href, { waitUntil: "load" });

  await page.getByPlaceholder("API токен...").fill(TOKEN);
  await page.getByRole("button", { name: "Подключить", exact: true }).click();
  await page.getByText("Кабинет: Мой магазин").waitFor();
  await page.getByText("Wildberries подключён").waitFor();
  // The first connection of an empty vault has no previous cabinet to ask about: it reads the articles.
  await page.getByTestId("sync-log").getByText(/Загружено \d+ артикул/).waitFor();
  assert.equal(await page.getByRole("dialog", { name: "Токен обновлён" }).count(), 0);

  const log = page.getByTestId("sync-log");
  await page.getByRole("button", { name: "🔄 Синхронизировать" }).click();
  await log.getByText(COLD_START).waitFor();

  // After the first good run on a fresh vault the page marks its invitation as shown; the dashboard
  // opens once that write is through, so that leaving the page cuts off no request.
  const invitationMarked = page.waitForResponse((response) => response.url().endsWith("/ipc/save_constant"));
  // The run may be over before a wait would see what it shows meanwhile.
  const shown = await noteShownTexts(page, "[role=status], button");
  await page.getByRole("button", { name: "📅 Только за вчера" }).click();
  const yesterday = localYesterday();
  await page.getByText("Синхронизация успешно завершена!").waitFor();
  assert.ok(await shown("❌ Отменить"));
  assert.ok(await shown(`Загрузка ${yesterday} → ${yesterday}`));
  // The run's own answer ends it on the page, also when it was shorter than one status poll.
  await page.getByRole("button", { name: "❌ Отменить" }).waitFor({ state: "detached" });
  await page.getByText("Завершена", { exact: true }).waitFor();
  await page.getByRole("button", { name: "🔄 Синхронизировать" }).waitFor();
  await log.getByText(`📅 Загрузка дня 1 / 1: ${yesterday}`).waitFor();
  assert.equal((await invitationMarked).status(), 200);
  await page.getByText("Данные загружены!").waitFor();
  await page.getByRole("button", { name: "Позже" }).click();

  await page.goto(new URL("dashboard", app.origin).href, { waitUntil: "load" });
  await page.getByRole("tab", { name: "Ежедневный", exact: true }).click();
  const cards = page.locator("[role=button][aria-pressed]");
  await cards.nth(DEFAULT_CARDS.length - 1).waitFor();
  assert.deepEqual(await cards.evaluateAll((nodes) => nodes.map((node) => node.getAttribute("aria-label"))), DEFAULT_CARDS);
  // Every card shows the synchronised day's value with its unit.
  const texts = (await cards.allInnerTexts()).map((text) => text.replace(/\s+/g, " "));
  for (const text of texts) assert.match(text, / -?[\d ,.]+ ?(руб|%) /, text);
  // The fixtures' orders of the day: 100 pieces for 100 000 ₽.
  assert.match(texts[DEFAULT_CARDS.indexOf("Заказы")], / 100 000 руб .* 100 шт /);

  const storage = await page.evaluate(() => JSON.stringify({ ...localStorage }));
  assert.ok(!storage.includes(TOKEN), storage);
  assert.deepEqual(consoleLines.filter((line) => line.includes(TOKEN)), []);
  assert.deepEqual(problems.pageErrors, []);
  assert.deepEqual(faults(), { consoleErrors: [], failedRequests: [] });
});

test("against a marketplace answering 500 to everything, «Только за вчера» shows the error and no last sync", async () => {
  const fake = await startFakeWb({ args: ["--token", "T", "--fail-all", "500"] });
  const { app, database } = await startAppWithWbToken(fake, { firstRunDone: true });
  const { page, problems } = await openSettingsPage(await launchBrowser(), app, STEP_MS);
  await page.goto(new URL("/", app.origin).href, { waitUntil: "load" });
  await page.getByText("Wildberries подключён").waitFor();
  await page.getByRole("button", { name: "📅 Только за вчера" }).click();
  const nothing = "Нет данных: все запросы к Wildberries завершились ошибкой";
  await page.locator('[data-status="error"]', { hasText: nothing }).waitFor();
  await page.getByRole("button", { name: "🔄 Синхронизировать" }).waitFor();
  assert.equal(await page.getByText("Синхронизация успешно завершена!").count(), 0);
  assert.equal(await page.getByText(/^Последняя:/).count(), 0);
  assert.deepEqual(problems.pageErrors, []);
  await stopApp(app);
  const logged = execFileSync("sqlite3", [database, "SELECT status || '|' || message FROM sync_log"], { encoding: "utf8" });
  assert.equal(logged.trim(), `error|${nothing}`);
});
