// The monitoring page's reputation tab end to end: the real binary on a vault connected to the
// standalone fake marketplace (enforcing its published limits), the tab's sync button loading the
// fixtures' reviews, the list showing them, one unanswered review opening in its details with the
// suggested answer, and that answer reaching the marketplace. Time runs at QUILLON_TIME_SCALE.
import assert from "node:assert/strict";
import { afterEach, test } from "node:test";
import { launchBrowser, openAppPage, startAppWithWbToken, startFakeWb, stopAll } from "./harness.mjs";

afterEach(stopAll);

const STEP_MS = 15_000;

const ANSWER = "Николай, спасибо за подробный отзыв с фото! Очень приятно видеть наши товары в реальной жизни.";

test("the reputation tab syncs the fixtures' reviews, lists them and sends an answer to the marketplace", async () => {
  const fake = await startFakeWb({ limits: true, args: ["--token", "T"] });
  const { app } = await startAppWithWbToken(fake, { firstRunDone: true });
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
    /^✅ Синхронизация завершена за \d+\.\dс\. Загружено 4 отзывов, 2 вопросов\. Создано 2 нотификаций \(1 критичных\)\.$/,
  );
  await page.getByRole("alert").filter({ hasText: "1 неотвеченных 1★ отзыв. Реагируйте быстро" }).waitFor();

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

  assert.deepEqual(faults(), { consoleErrors: [], failedRequests: [] });
});
