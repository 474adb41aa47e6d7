// The data, actions and settings pages against the real binary over a vault filled by "📅 Только за
// вчера" from the fake marketplace: the data page lists the synchronised rows, an action added
// through the editor shows in the kanban, a constant is saved, and the supplies tab lists the fake's
// supplies. No console error, no failed request.
import assert from "node:assert/strict";
import { afterEach, test } from "node:test";
import { launchBrowser, openSettingsPage, startAppWithWbToken, startFakeWb, stopAll } from "./harness.mjs";

afterEach(stopAll);

// Long enough for a one-day synchronisation at the test's time scale.
const STEP_MS = 60_000;

test("data rows, an action in the kanban, a saved constant and the supplies list after a sync of yesterday", async () => {
  const fake = await startFakeWb({ args: ["--token", "T"] });
  const { app } = await startAppWithWbToken(fake, { firstRunDone: true });
  const { page, problems, faults } = await openSettingsPage(await launchBrowser(), app, STEP_MS);
  const open = (path) => page.goto(new URL(path, app.origin).href, { waitUntil: "load" });

  await open("/");
  // The first good run marks the invitation as shown; the next page opens once that write is through.
  const invitationMarked = page.waitForResponse((response) => response.url().endsWith("/ipc/save_constant"));
  await page.getByRole("button", { name: "📅 Только за вчера" }).click();
  await page.getByText("Синхронизация успешно завершена!").waitFor();
  await invitationMarked;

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

  await page.getByRole("tab", { name: "Поставки", exact: true }).click();
  await page.getByRole("button", { name: "🔄 Синхронизировать" }).click();
  await page.getByRole("heading", { name: /^Список поставок \([1-9]\d*\)$/ }).waitFor();
  assert.ok((await page.locator("tbody tr").count()) > 0);

  assert.deepEqual(problems.pageErrors, []);
  assert.deepEqual(faults(), { consoleErrors: [], failedRequests: [] });
});
