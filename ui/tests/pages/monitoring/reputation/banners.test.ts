// The reputation tab's banner texts.
import { describe, expect, it } from "vitest";
import { reviewEnding, successText, warningText } from "../../../../src/pages/monitoring/reputation/banners";

describe("banners", () => {
  const result = {
    reviews_unanswered: { fetched: 5 },
    reviews_answered: { fetched: 7 },
    questions_unanswered: { fetched: 1 },
    questions_answered: { fetched: 2 },
    elapsed_ms: 8_000,
  };

  it.each([
    [{}, "✅ Синхронизация завершена за 8.0с. Загружено 12 отзывов, 3 вопросов."],
    [
      { notifications_created: 2, notifications_critical_created: 1 },
      "✅ Синхронизация завершена за 8.0с. Загружено 12 отзывов, 3 вопросов. Создано 2 нотификаций (1 критичных).",
    ],
  ])("success %o", (extra, text) => {
    expect(successText({ ...result, ...extra })).toBe(text);
  });

  it("counts warnings", () => {
    expect(warningText({ ...result, elapsed_ms: 12_340, warnings: ["a", "b"] })).toBe(
      "⚠️ Синхронизация завершена за 12.3с с 2 предупреждениями.",
    );
  });

  it.each([
    [1, ""],
    [3, "а"],
    [5, "ов"],
    [21, "ов"],
  ])("one-star ending for %i", (n, ending) => {
    expect(reviewEnding(n)).toBe(ending);
  });
});
