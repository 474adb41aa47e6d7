// The monitoring page's reputation tab end to end: the real binary on a vault connected to the
// standalone fake marketplace (enforcing its published limits), the tab's sync button loading the
// fixtures' reviews, the list showing them, one unanswered review opening in its details with the
// suggested answer, and that answer reaching the marketplace; then the automatic answer to another
// review and a low-rating alert, each opening its review's details from the alert feed. Time runs at
// QUILLON_TIME_SCALE.
import assert from "node:assert/strict";
import { afterEach, test } from "node:test";
import { call, launchBrowser, openAppPage, startAppWithWbToken, startFakeWb, stopAll } from "./harness.mjs";

afterEach(stopAll);

const STEP_MS = 15_000;

const ANSWER = "Николай, спасибо за подробный отзыв с фото! Очень приятно видеть наши товары в реальной жизни.";
const AUTOMATIC_ANSWER = "Николай, благодарим за отзыв. Наш менеджер свяжется с вами.";

const body = (answer) => JSON.parse(answer.body);

// Automatic sending on, with a rule that answers two-star reviews from the seeded "manual_low" group.
async function answerTwoStarsAutomatically(app) {
  assert.equal((await call(app, "save_response_settings", { settings: { auto_send_enabled: true, updated_at: "" } })).status, 200);
  const group = body(await call(app, "get_response_template_groups")).find((row) => row.name === "manual_low");
  const rule = { name: "2★ — автоответ", priority: 0, rating_min: 2, rating_max: 2, action: "auto_send", template_group_id: group.id };
  const saved = await call(app, "save_response_rule", { rule: { ...rule, created_at: "", updated_at: "" } });
  assert.equal(saved.status, 200, saved.body);
}

// The review's queue entry falls due now; resolves once the sender has posted it.
async function sendQueuedNow(app, reviewId) {
  const entry = body(await call(app, "list_response_queue")).find((row) => row.review_id === reviewId);
  assert.equal((await call(app, "send_queue_entry_now", { id: entry.id })).status, 200);
  const deadline = Date.now() + STEP_MS;
  while (body(await call(app, "list_response_queue")).find((row) => row.id === entry.id).status !== "sent") {
    if (Date.now() > deadline) throw new Error(`the sender did not post ${reviewId}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

test("the reputation tab syncs the fixtures' reviews, lists them and sends an answer to the marketplace", async () => {
  const fake = await startFakeWb({ limits: true, args: ["--token", "T"] });
  const { app } = await startAppWithWbToken(fake, { firstRunDone: true });
  await answerTwoStarsAutomatically(app);
  const browser = await launchBrowser();
  const { page, faults } = await openAppPage(browser, app, STEP_MS, { outsideAsPixel: true });
  await page.goto(new URL("monitoring?tab=reputation", app.origin).href, { waitUntil: "load" });

  // The fixtures' reviews were written on 26 September 2024.
  await page.getByLabel("Период: с").fill("2024-09-01");
  await page.getByLabel("Период: по").fill("2024-09-30");
  await page.getByRole("button", { name: "🔄 Обновить отзывы" }).click();
  const banner = page.getByText("✅ Синхронизация завершена за");
  await banner.waitFor();
  assert.match(
    await banner.innerText(),
    /^✅ Синхронизация завершена за \d+,\dс\. Загружено 4 отзыва, 2 вопроса\. Создано 2 нотификации \(1 критичная\)\.$/,
  );
  await page.getByRole("alert").filter({ hasText: "1 неотвеченный 1★ отзыв. Реагируйте быстро" }).waitFor();

  await page.getByRole("tab", { name: /Список отзывов/ }).click();
  await page.getByText("Показано: 4 отзыва").waitFor();
  const rows = page.locator("tbody tr");
  assert.equal(await rows.count(), 4);
  assert.equal(await rows.filter({ hasText: "✗ не отвечен" }).count(), 3);
  assert.equal(await rows.filter({ hasText: "✓ отвечен" }).count(), 1);

  // The unanswered five-star review with photos falls under the seeded photo thank-you rule.
  await rows.filter({ hasText: "★★★★★" }).filter({ hasText: "✗ не отвечен" }).click();
  const dialog = page.getByRole("dialog");
  await dialog.getByText("Предложение ответа").waitFor();
  await dialog.getByText("5★ с фото — благодарность с упоминанием фото").waitFor();
  const answer = dialog.getByLabel("Текст ответа");
  await page.waitForFunction((text) => document.querySelector('textarea[aria-label="Текст ответа"]')?.value === text, ANSWER);
  assert.equal(await answer.inputValue(), ANSWER);

  await dialog.getByRole("button", { name: "✓ Отправить" }).click();
  await dialog.getByText("Ответ успешно отправлен покупателю.").waitFor();
  // The list reloads after the answer; the review now counts as answered.
  await dialog.getByRole("button", { name: "Закрыть" }).first().click();
  await dialog.waitFor({ state: "detached" });
  await rows.filter({ hasText: "✓ отвечен" }).nth(1).waitFor();
  assert.equal(await rows.filter({ hasText: "✗ не отвечен" }).count(), 2);

  const requests = await fake.requests();
  const posted = requests.filter((request) => request.method === "POST" && request.target === "/feedbacks/api/v1/feedbacks/answer");
  assert.deepEqual(
    posted.map((request) => [JSON.parse(request.body), request.status]),
    [[{ id: "fb-5star", text: ANSWER }, 204]],
  );
  assert.deepEqual(requests.filter((request) => request.status === 429).map((request) => request.target), []);

  // The alert feed opens the review behind an answer notification, and behind a low-rating one.
  await sendQueuedNow(app, "fb-2star");
  await page.goto(new URL("alerts", app.origin).href, { waitUntil: "load" });
  await page.getByText("Автоответ отправлен", { exact: true }).click();
  await page.waitForURL((url) => url.pathname === "/monitoring" && url.searchParams.get("review") === "fb-2star");
  await dialog.getByText("Покупатель оставил только оценку без текста.").waitFor();
  await dialog.getByText(AUTOMATIC_ANSWER).waitFor();
  await dialog.getByRole("button", { name: "Закрыть" }).first().click();
  await page.waitForURL((url) => url.pathname === "/alerts");
  await page.getByText("1★ отзыв", { exact: true }).click();
  await page.waitForURL((url) => url.pathname === "/monitoring" && url.searchParams.get("review") === "fb-1star");
  await dialog.getByText("Шов разошёлся после стирки").waitFor();

  const automatic = (await fake.requests()).filter(
    (request) => request.target === "/feedbacks/api/v1/feedbacks/answer" && JSON.parse(request.body).id === "fb-2star",
  );
  assert.deepEqual(
    automatic.map((request) => [JSON.parse(request.body).text, request.status]),
    [[AUTOMATIC_ANSWER, 204]],
  );
  assert.deepEqual(faults(), { consoleErrors: [], failedRequests: [] });
});
