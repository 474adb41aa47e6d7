// The settings' automatic-answers tab against the real binary on a fresh vault with its seeded
// rules and templates: the seeds listed, two rules reordered for good, a new variant previewed
// against a stored review and saved, and the settings saved and read back after a reload.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { afterEach, test } from "node:test";
import { call, launchBrowser, makeHome, openSettingsPage, startApp, stopAll, stopApp } from "./harness.mjs";

afterEach(stopAll);

const STEP_MS = 10_000;

const answerOf = async (app, command, args = {}) => {
  const reply = await call(app, command, args);
  assert.equal(reply.status, 200, `${command}: ${reply.body}`);
  return JSON.parse(reply.body);
};

test("the seeded rules and templates, a reorder, a previewed new variant and saved settings", async () => {
  const home = makeHome();
  const first = await startApp({ home });
  assert.equal((await call(first, "first_time_complete")).status, 200);
  await stopApp(first);
  // Reputation synchronisation is still to be built: one review the way it would store it.
  execFileSync("sqlite3", [
    join(home, "Documents", "Quillon", "data", "primary.db"),
    "INSERT INTO wb_reviews (id, nm_id, rating, user_name, created_date, synced_at) " +
      "VALUES ('R1', 111, 5, 'анна', '2026-12-14T10:00:00Z', '2026-12-14T10:00:00Z')",
  ]);
  const app = await startApp({ home });

  const browser = await launchBrowser();
  const { page, problems, faults, open } = await openSettingsPage(browser, app, STEP_MS);
  const openTab = () => open("Шаблоны ответов");
  await openTab();

  const rules = page.getByTestId("rule-row");
  await rules.nth(8).waitFor();
  assert.equal(await rules.count(), 9);
  assert.match(await rules.nth(0).innerText(), /Спам-ссылка\/реклама конкурента/);
  const groups = page.getByTestId("group-card");
  await groups.nth(7).waitFor();
  assert.equal(await groups.count(), 8);

  await rules.nth(0).getByTitle("Переместить вниз").click();
  await rules.nth(0).filter({ hasText: "5★ без текста и фото — короткая благодарность" }).waitFor();
  const stored = await answerOf(app, "get_response_rules");
  assert.deepEqual(
    stored.slice(0, 2).map((rule) => [rule.name, rule.priority]),
    [
      ["5★ без текста и фото — короткая благодарность", 1],
      ["Спам-ссылка/реклама конкурента", 2],
    ],
  );

  const thanks = groups.filter({ hasText: "thanks_5_short" });
  await thanks.getByText("3 варианта").click();
  await thanks.getByRole("button", { name: "+ Добавить вариант" }).click();
  const dialog = page.getByRole("dialog");
  await dialog.getByLabel("Отзыв для предпросмотра").filter({ hasText: "5★ Анна · (без текста)" }).waitFor();
  await dialog.getByPlaceholder("Спасибо, {userName}! Рады, что вам понравилось 💚").fill("Спасибо за отзыв, {userName}!");
  await dialog.getByRole("button", { name: "🔎 Проверить" }).click();
  await dialog.getByText("Будет отправлено покупателю:").waitFor();
  await dialog.getByText("Спасибо за отзыв, Анна!", { exact: true }).waitFor();
  await dialog.getByText("Подходит правило: 5★ без текста и фото — короткая благодарность (Предложить (черновик))").waitFor();
  await dialog.getByRole("button", { name: "Создать вариант" }).click();
  await dialog.waitFor({ state: "detached" });
  await thanks.getByText("4 варианта").waitFor();
  await thanks.getByText("Спасибо за отзыв, {userName}!").waitFor();

  const delay = page.getByLabel(/Задержка перед отправкой/);
  await delay.fill("15");
  await page.getByRole("button", { name: "💾 Сохранить" }).click();
  await page.getByText("✓ Сохранено").waitFor();
  assert.equal((await answerOf(app, "get_response_settings")).auto_send_delay_minutes, 15);
  await openTab();
  await rules.nth(8).waitFor();
  assert.equal(await page.getByLabel(/Задержка перед отправкой/).inputValue(), "15");

  assert.deepEqual(problems.pageErrors, []);
  assert.deepEqual(faults(), { consoleErrors: [], failedRequests: [] });
});
