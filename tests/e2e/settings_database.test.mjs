// The settings' database and export tabs against the real binary: the start-up snapshot listed, a
// manual snapshot made and verified on the page, the vault exported to a ZIP and imported back
// through the file input (which leaves an automatic snapshot), a file that is no archive refused in
// Russian, a CSV export of the orders, and the
// Sheets export refused without a Google account; over a vault made by the first-run wizard and
// filled by "📅 Только за вчера" from the fake marketplace, its backup refused by itself with the
// default choices and taken by a byte copy of the wizard's fresh vault, whose data page then lists
// the rows, the rebuild of the six classes with its progress and report, the clean-up of
// yesterday, after which the dashboard reads nothing for that day, and the wipe of the cabinet,
// after which the sync page shows nothing of it.
import assert from "node:assert/strict";
import { rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterEach, test } from "node:test";
import {
  call,
  callAsPage,
  copyHome,
  finishFirstRunFromScratch,
  launchBrowser,
  localYesterday,
  makeHome,
  openEvents,
  openPage,
  openSettingsPage,
  scriptWbOrders,
  startApp,
  startAppWithWbToken,
  startFakeWb,
  stopAll,
  stopApp,
  syncYesterdayOnPage,
  wbOrdersOn,
} from "./harness.mjs";
import { failureFaults } from "./shown_texts.mjs";

afterEach(stopAll);

// Long enough for an export or an import of a small vault; short enough that a waiting check gives up soon.
const STEP_MS = 15_000;
// Long enough for a one-day synchronisation at the test's time scale.
const SYNC_MS = 60_000;

const section = (page, title) => page.locator("section").filter({ has: page.getByRole("heading", { name: title, exact: true }) });
const statusOf = (where) => where.getByRole("status");

/** Imports `archive` through the database tab's import section; resolves with its status line. */
async function importArchive(page, archive, { replaceExisting = false } = {}) {
  const importing = section(page, "Импорт Vault из ZIP");
  await importing.locator('input[type="file"]').setInputFiles(archive);
  if (replaceExisting) await importing.getByLabel("Заменить существующую БД (если в ней уже есть данные)").check();
  await importing.getByRole("button", { name: "📥 Импортировать Vault" }).click();
  await importing.getByRole("button", { name: "Подтвердить импорт" }).click();
  return statusOf(importing).filter({ hasText: /^(Импорт завершён|Ошибка импорта)/ }).innerText();
}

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

  assert.match(await importArchive(page, archivePath, { replaceExisting: true }), /^Импорт завершён/);
  await section(page, "Импорт Vault из ZIP").getByText("✓ Последний импорт").waitFor();
  // A file that is no archive is refused in one Russian sentence, the native text mapped.
  const garbage = join(app.home, "garbage.zip");
  writeFileSync(garbage, "это не архив, а просто текст");
  const refused = await importArchive(page, garbage, { replaceExisting: true });
  assert.equal(refused, "Ошибка импорта: Файл не читается как ZIP-архив. Выберите архив, созданный через «Экспорт Vault».");
  assert.deepEqual(failureFaults(refused), []);

  await snapshots.getByRole("button", { name: "🔄 Обновить" }).click();
  // The good import and the refused one each left their automatic snapshot.
  await snapshots.locator("tr").filter({ hasText: /auto_pre_import_/ }).nth(1).getByText("AUTO", { exact: true }).waitFor();

  const csv = section(page, "📊 Экспорт CSV");
  await csv.getByLabel(/^Заказы \(sales\)/).check();
  await csv.getByRole("button", { name: "📊 Экспортировать (1 таблица)" }).click();
  await statusOf(csv).filter({ hasText: /^✅ Экспорт завершён: 1 файл, 0 строк/ }).waitFor();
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
  assert.deepEqual(failedRequests.filter((path) => !["/ipc/export_to_google_sheets", "/ipc/vault_import"].includes(path)), []);
});

/** The metric rows `load_dashboard_data` answers for `day`, asked as a page asks it. */
async function dashboardRowsOf(app, events, day) {
  const reply = await callAsPage(app, events, "load_dashboard_data", { dateFrom: day, dateTo: day, skuId: null });
  assert.equal(reply.ok, true, JSON.stringify(reply));
  return reply.value.normalized_metrics;
}

test("a wizard's vault synced for yesterday: its backup taken by a fresh copy with the default choices, the rebuild of six classes from the raw cache, the clean-up of yesterday, then the wipe of the cabinet", async () => {
  const homes = [makeHome()];
  try {
    const fake = await startFakeWb({ args: ["--token", "T"] });
    const browser = await launchBrowser();
    const wizard = await startApp({ home: homes[0] });
    const { page: wizardPage, context } = await openPage(browser);
    wizardPage.setDefaultTimeout(STEP_MS);
    await wizardPage.goto(wizard.url, { waitUntil: "load" });
    await finishFirstRunFromScratch(wizardPage, join(homes[0], "Documents", "Quillon"));
    await context.close();
    await stopApp(wizard);
    // The same vault as the wizard left it, kept apart while the first is synced.
    homes.push(copyHome(homes[0]));

    const { app } = await startAppWithWbToken(fake, { home: homes[0] });
    const events = await openEvents(app, "e2e-settings-database");
    const { page, problems, faults, open } = await openSettingsPage(browser, app, SYNC_MS);

    await page.goto(new URL("/", app.origin).href, { waitUntil: "load" });
    // An order of yesterday, so that the day's geography has its raw copy to rebuild from.
    await scriptWbOrders(fake, wbOrdersOn([[localYesterday(), "yesterday"]]));
    await syncYesterdayOnPage(page);
    await page.getByText(/^Последняя:/).waitFor();
    await page.getByText(/^Кабинет:/).waitFor();
    const backup = await call(app, "vault_export", { args: { include_raw: true } });
    assert.equal(backup.status, 200, backup.body);
    const archive = JSON.parse(backup.body).path;

    await open("База данных");
    // A synchronised day is the seller's data: the vault refuses to be overwritten by default.
    assert.match(
      await importArchive(page, archive),
      /^Ошибка импорта: Импорт отклонён: в текущей БД \d+ строк\S* в \d+ таблиц\S*\. Текущая БД содержит данные\. Включите «Заменить существующую БД» и подтвердите\.$/,
    );

    const rebuild = section(page, "🔄 Пересчитать историю из raw cache");
    // Every progress line the section draws during the run, however briefly.
    await page.evaluate(() => {
      window.progressSeen = [];
      new MutationObserver(() => {
        const line = /(\d+) \/ (\d+) blob(?:'а|'ов)? · (\d+)%/.exec(document.body.textContent);
        if (line) window.progressSeen.push(line.slice(1).map(Number));
      }).observe(document.body, { childList: true, subtree: true, characterData: true });
    });
    await rebuild.getByRole("button", { name: "🔄 Пересчитать (6 классов)" }).click();
    await rebuild.getByRole("button", { name: "Подтвердить пересчёт" }).click();
    await statusOf(rebuild).filter({ hasText: /^✅ Завершено за \d+,\d с — переписано \d[\d\s]* строк[аи]? из \d+ blob(?:'а|'ов)?\.$/ }).waitFor();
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

    // «Подключить новый кабинет»: the sync page, reached without a reload, shows nothing of the old
    // cabinet, neither its seller nor its last run.
    await cleanup.getByRole("button", { name: "Подключить новый кабинет" }).click();
    await cleanup.getByRole("button", { name: "Я понимаю — удалить все данные кабинета" }).click();
    await page.getByText("✅ Данные кабинета очищены:").waitFor();
    await page.getByRole("navigation").getByRole("link", { name: "Синхронизация" }).click();
    const card = page.getByRole("region", { name: "Синхронизация данных" });
    await card.getByRole("button", { name: "🔄 Синхронизировать" }).waitFor();
    await card.getByText(/^Последняя:/).waitFor({ state: "detached" });
    await page.getByText(/^Кабинет:/).waitFor({ state: "detached" });
    assert.equal(await card.locator("[data-status]").count(), 0);

    events.close();
    assert.deepEqual(problems.pageErrors, []);
    assert.deepEqual(faults(), { consoleErrors: [], failedRequests: ["/ipc/vault_import"] });

    // The wizard's fresh vault holds only its seeds: the backup goes in with neither box ticked.
    const fresh = await startApp({ home: homes[1] });
    const copy = await openSettingsPage(browser, fresh, STEP_MS);
    await copy.open("База данных");
    assert.match(await importArchive(copy.page, archive), /^Импорт завершён/);
    await copy.page.goto(new URL("data", fresh.origin).href, { waitUntil: "load" });
    const counter = copy.page.getByText(/^Записей: \d+ \| Страница 1 \/ \d+$/);
    await counter.waitFor();
    assert.notEqual(await counter.innerText(), "Записей: 0 | Страница 1 / 1");
    assert.ok((await copy.page.locator("tbody tr").count()) > 0);
    assert.deepEqual(copy.problems.pageErrors, []);
    assert.deepEqual(copy.faults(), { consoleErrors: [], failedRequests: [] });
  } finally {
    await stopAll();
    for (const home of homes) rmSync(home, { recursive: true, force: true });
  }
});
