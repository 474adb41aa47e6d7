// The settings' database and export tabs against the real binary: the start-up snapshot listed, a
// manual snapshot made and verified on the page, the vault exported to a ZIP and imported back
// through the file input (which leaves an automatic snapshot), a CSV export of the orders, and the
// Sheets export refused without a Google account; over a vault filled by "📅 Только за вчера" from
// the fake marketplace, the rebuild of the six classes with its progress and report, and the
// clean-up of yesterday, after which the dashboard reads nothing for that day.
import assert from "node:assert/strict";
import { afterEach, test } from "node:test";
import {
  call,
  callAsPage,
  launchBrowser,
  localYesterday,
  openEvents,
  openSettingsPage,
  startApp,
  startAppWithWbToken,
  startFakeWb,
  stopAll,
  syncYesterdayOnPage,
} from "./harness.mjs";

afterEach(stopAll);

// Long enough for an export or an import of a small vault; short enough that a waiting check gives up soon.
const STEP_MS = 15_000;
// Long enough for a one-day synchronisation at the test's time scale.
const SYNC_MS = 60_000;

const section = (page, title) => page.locator("section").filter({ has: page.getByRole("heading", { name: title, exact: true }) });
const statusOf = (where) => where.getByRole("status");

test("snapshots, vault export and import, CSV export and the refused Sheets export on the settings page", async () => {
  const app = await startApp();
  assert.equal((await call(app, "first_time_complete")).status, 200);
  const browser = await launchBrowser();
  const { page, problems, faults, open } = await openSettingsPage(browser, app, STEP_MS);
  await open("База данных");

  const snapshots = section(page, "Резервные копии (snapshots)");
  // The vault's creation ran its migrations behind an automatic snapshot.
  await snapshots.locator("tr").filter({ hasText: /auto_pre_v\d+_/ }).getByText("AUTO", { exact: true }).waitFor();
  await snapshots.getByPlaceholder("Примечание (опционально)").fill("перед экспортом");
  await snapshots.getByRole("button", { name: "📸 Создать snapshot" }).click();
  const created = await statusOf(snapshots).filter({ hasText: "Snapshot создан: " }).innerText();
  const manualId = created.replace("Snapshot создан: ", "");
  const manualRow = snapshots.locator("tr").filter({ hasText: manualId });
  await manualRow.getByText("MANUAL", { exact: true }).waitFor();
  await manualRow.getByText("перед экспортом").waitFor();
  await manualRow.getByRole("button", { name: "Проверить", exact: true }).click();
  await statusOf(snapshots).filter({ hasText: new RegExp(`^✓ Snapshot ${manualId} цел \\(\\d+ мс\\)$`) }).waitFor();
  await manualRow.getByText("✓ OK").waitFor();

  const exporting = section(page, "Экспорт Vault в ZIP");
  await exporting.getByRole("button", { name: "📦 Экспортировать Vault" }).click();
  await statusOf(exporting).filter({ hasText: /^ZIP создан: \d/ }).waitFor();
  const archivePath = (await exporting.getByText(/^Файл:/).innerText()).replace(/^Файл:\s*/, "");
  assert.match(archivePath, /\/exports\/quillon_[0-9a-f]{8}_\d{8}-\d{6}\.zip$/);

  const importing = section(page, "Импорт Vault из ZIP");
  await importing.locator('input[type="file"]').setInputFiles(archivePath);
  await importing.getByLabel("Заменить существующую БД (если в ней уже есть данные)").check();
  await importing.getByRole("button", { name: "📥 Импортировать Vault" }).click();
  await importing.getByRole("button", { name: "Подтвердить импорт" }).click();
  await statusOf(importing).filter({ hasText: /^Импорт завершён/ }).waitFor();
  await importing.getByText("✓ Последний импорт").waitFor();

  await snapshots.getByRole("button", { name: "🔄 Обновить" }).click();
  await snapshots.locator("tr").filter({ hasText: /auto_pre_import_/ }).getByText("AUTO", { exact: true }).waitFor();

  const csv = section(page, "📊 Экспорт CSV");
  await csv.getByLabel(/^Заказы \(sales\)/).check();
  await csv.getByRole("button", { name: "📊 Экспортировать (1 таблиц)" }).click();
  await statusOf(csv).filter({ hasText: /^✅ Экспорт завершён: 1 файл\(ов\), 0 строк/ }).waitFor();
  assert.equal(
    (await csv.locator("tr").filter({ hasText: "orders.csv" }).locator("td").allInnerTexts()).slice(0, 2).join(" "),
    "orders.csv 0",
  );

  await page.getByRole("tab", { name: "Экспорт", exact: true }).click();
  await page.getByRole("button", { name: "Экспорт в Google Sheets" }).click();
  const refusal = await page.getByRole("status").filter({ hasText: /^Ошибка: / }).innerText();
  assert.ok(refusal.length > "Ошибка: ".length, refusal);

  assert.deepEqual(problems.pageErrors, []);
  const { consoleErrors, failedRequests } = faults();
  assert.deepEqual(consoleErrors, []);
  assert.deepEqual(failedRequests.filter((path) => path !== "/ipc/export_to_google_sheets"), []);
});

/** The metric rows `load_dashboard_data` answers for `day`, asked as a page asks it. */
async function dashboardRowsOf(app, events, day) {
  const reply = await callAsPage(app, events, "load_dashboard_data", { dateFrom: day, dateTo: day, skuId: null });
  assert.equal(reply.ok, true, JSON.stringify(reply));
  return reply.value.normalized_metrics;
}

test("after a sync of yesterday: the rebuild of six classes from the raw cache, then the clean-up of yesterday", async () => {
  const fake = await startFakeWb({ args: ["--token", "T"] });
  const { app } = await startAppWithWbToken(fake, { firstRunDone: true });
  const events = await openEvents(app, "e2e-settings-database");
  const { page, problems, faults, open } = await openSettingsPage(await launchBrowser(), app, SYNC_MS);

  await page.goto(new URL("/", app.origin).href, { waitUntil: "load" });
  await syncYesterdayOnPage(page);

  await open("База данных");
  const rebuild = section(page, "🔄 Пересчитать историю из raw cache");
  // Every progress line the section draws during the run, however briefly.
  await page.evaluate(() => {
    window.progressSeen = [];
    new MutationObserver(() => {
      const line = /(\d+) \/ (\d+) blob'ов · (\d+)%/.exec(document.body.textContent);
      if (line) window.progressSeen.push(line.slice(1).map(Number));
    }).observe(document.body, { childList: true, subtree: true, characterData: true });
  });
  await rebuild.getByRole("button", { name: "🔄 Пересчитать (6 классов)" }).click();
  await rebuild.getByRole("button", { name: "Подтвердить пересчёт" }).click();
  await statusOf(rebuild).filter({ hasText: /^✅ Завершено за \d+\.\d с — переписано \d[\d\s]* строк из \d+ blob'ов\.$/ }).waitFor();
  const progress = await page.evaluate(() => window.progressSeen);
  assert.ok(progress.length > 0);
  for (const [doneBlobs, totalBlobs, percent] of progress) assert.equal(percent, Math.round((doneBlobs / totalBlobs) * 100));
  const classes = await rebuild.locator("tbody tr").evaluateAll((rows) => rows.map((row) => [row.cells[0].innerText, row.cells[5].innerText]));
  // A day's run keeps no supply pages.
  assert.deepEqual(classes, [
    ["Финансовый отчёт + Заказы", "✓ OK"],
    ["География заказов", "✓ OK"],
    ["Статистика рекламы", "✓ OK"],
    ["Аналитика (sales-funnel)", "✓ OK"],
    ["Остатки", "✓ OK"],
    ["Поставки", "пропущен (raw пуст)"],
  ]);

  const yesterday = localYesterday();
  assert.notDeepEqual(await dashboardRowsOf(app, events, yesterday), []);
  const cleanup = section(page, "Очистка базы данных");
  const days = cleanup.locator('input[type="date"]');
  await days.nth(0).fill(yesterday);
  await days.nth(1).fill(yesterday);
  await cleanup.getByRole("button", { name: "Удалить за период" }).click();
  await cleanup.getByRole("button", { name: "Подтвердить удаление" }).click();
  await statusOf(cleanup).filter({ hasText: `Данные за период ${yesterday} — ${yesterday} удалены` }).waitFor();
  assert.deepEqual(await dashboardRowsOf(app, events, yesterday), []);

  events.close();
  assert.deepEqual(problems.pageErrors, []);
  assert.deepEqual(faults(), { consoleErrors: [], failedRequests: [] });
});
