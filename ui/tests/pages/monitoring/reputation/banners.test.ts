// The reputation tab's banner texts.
import { describe, expect, it } from "vitest";
import { successText, unansweredOneStar, warningText } from "../../../../src/pages/monitoring/reputation/banners";

describe("banners", () => {
  const result = {
    reviews_unanswered: { fetched: 5 },
    reviews_answered: { fetched: 7 },
    questions_unanswered: { fetched: 1 },
    questions_answered: { fetched: 2 },
    elapsed_ms: 8_000,
  };

  it.each([
    [{}, "✅ Синхронизация завершена за 8,0с. Загружено 12 отзывов, 3 вопроса."],
    [
      { notifications_created: 2, notifications_critical_created: 1 },
      "✅ Синхронизация завершена за 8,0с. Загружено 12 отзывов, 3 вопроса. Создано 2 нотификации (1 критичная).",
    ],
    [
      { reviews_unanswered: { fetched: 21 }, reviews_answered: { fetched: 0 }, questions_answered: { fetched: 0 }, notifications_created: 5, notifications_critical_created: 5 },
      "✅ Синхронизация завершена за 8,0с. Загружено 21 отзыв, 1 вопрос. Создано 5 нотификаций (5 критичных).",
    ],
  ])("success %o", (extra, text) => {
    expect(successText({ ...result, ...extra })).toBe(text);
  });

  it.each([
    [["a"], "⚠️ Синхронизация завершена за 12,3с с 1 предупреждением."],
    [["a", "b"], "⚠️ Синхронизация завершена за 12,3с с 2 предупреждениями."],
  ])("counts warnings %j", (warnings, text) => {
    expect(warningText({ ...result, elapsed_ms: 12_340, warnings })).toBe(text);
  });

  it.each([
    [1, "неотвеченный 1★ отзыв"],
    [3, "неотвеченных 1★ отзыва"],
    [5, "неотвеченных 1★ отзывов"],
    [11, "неотвеченных 1★ отзывов"],
    [21, "неотвеченный 1★ отзыв"],
  ])("one-star words for %i", (n, words) => {
    expect(unansweredOneStar(n)).toBe(words);
  });
});
