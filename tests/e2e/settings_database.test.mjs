// The settings' database and export tabs against the real binary: the start-up snapshot listed, a
// manual snapshot made and verified on the page, the vault exported to a ZIP and imported back
// through the file input (which leaves an automatic snapshot), a CSV export of the orders, and the
// Sheets export refused without a Google account.
import assert from "node:assert/strict";
import { afterEach, test } from "node:test";
import { call, launchBrowser, openSettingsPage, startApp, stopAll } from "./harness.mjs";

afterEach(stopAll);

// Long enough for an export or an import of a small vault; short enough that a waiting check gives up soon.
const STEP_MS = 15_000;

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
