// The settings' automatic-answers tab against the real binary on a fresh vault with its seeded
// rules and templates: the seeds listed, two rules reordered for good, a new variant previewed
// against a review the reputation sync brought from the fake marketplace and saved, and the
// settings saved and read back after a reload.
import assert from "node:assert/strict";
import { afterEach, test } from "node:test";
import { call, callAsPage, launchBrowser, openEvents, openSettingsPage, startAppWithWbToken, startFakeWb, stopAll } from "./harness.mjs";

afterEach(stopAll);

const STEP_MS = 10_000;

const answerOf = async (app, command, args = {}) => {
  const reply = await call(app, command, args);
  assert.equal(reply.status, 200, `${command}: ${reply.body}`);
  return JSON.parse(reply.body);
};

/** Runs the reputation synchronisation as a page starts it and resolves with its result. */
async function syncReputation(app) {
  const events = await openEvents(app, "e2e-settings-responses");
  const reply = await callAsPage(app, events, "sync_reputation_now");
  events.close();
  assert.equal(reply.ok, true, JSON.stringify(reply));
  return reply.value;
}

test("the seeded rules and templates, a reorder, a new variant previewed on a synced review and saved settings", async () => {
  const fake = await startFakeWb({ args: ["--token", "T"] });
  const { app } = await startAppWithWbToken(fake, { firstRunDone: true });
  const synced = await syncReputation(app);
  assert.deepEqual(synced.warnings ?? [], []);
  assert.deepEqual(
    (await answerOf(app, "list_reviews", { filter: { limit: 50 } })).map((review) => review.id).sort(),
    ["YX52RZEBhH9mrcYdEJuD", "fb-1star", "fb-2star", "fb-5star"],
  );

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
  // The fixture's unanswered five-star review with text and photos, as the sync stored it.
  const sample = dialog.getByLabel("Отзыв для предпросмотра");
  await sample.locator('option[value="fb-5star"]').waitFor({ state: "attached" });
  await sample.selectOption("fb-5star");
  assert.match(await sample.locator("option:checked").innerText(), /^5★ Николай · Спасибо, всё подошло$/);
  await dialog.getByPlaceholder("Спасибо, {userName}! Рады, что вам понравилось 💚").fill("Спасибо за отзыв, {userName}!");
  await dialog.getByRole("button", { name: "🔎 Проверить" }).click();
  await dialog.getByText("Будет отправлено покупателю:").waitFor();
  await dialog.getByText("Спасибо за отзыв, Николай!", { exact: true }).waitFor();
  await dialog.getByText("Подходит правило: 5★ с фото — благодарность с упоминанием фото (Предложить (черновик))").waitFor();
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
