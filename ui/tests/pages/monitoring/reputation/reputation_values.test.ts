// The tab's pure pieces: the period, the list filter and its photo narrowing, the banner texts and
// the choice of the automatic-response rule.
import { describe, expect, it } from "vitest";
import { chooseRule, ruleMatchesReview, type ResponseRule } from "../../../../src/shared/responses/ruleMatch";
import { translateInlineFlags } from "../../../../src/shared/responses/inlineFlags";
import { reviewEnding, successText, warningText } from "../../../../src/pages/monitoring/reputation/banners";
import { narrowToPhotos, reviewsFilter } from "../../../../src/pages/monitoring/reputation/loads";
import { lastDays, periodBounds } from "../../../../src/pages/monitoring/reputation/period";

const MARCH = { dateFrom: "2025-03-01", dateTo: "2025-03-31" };

describe("period", () => {
  it("sends whole days", () => {
    expect(periodBounds(MARCH)).toEqual({ periodFrom: "2025-03-01T00:00:00Z", periodTo: "2025-03-31T23:59:59Z" });
  });

  it.each([
    [90, "2025-03-02T23:30:00Z", { dateFrom: "2024-12-02", dateTo: "2025-03-02" }],
    [7, "2025-03-01T00:10:00Z", { dateFrom: "2025-02-22", dateTo: "2025-03-01" }],
    [365, "2024-12-31T12:00:00Z", { dateFrom: "2024-01-01", dateTo: "2024-12-31" }],
  ])("%i days back from %s are UTC calendar dates", (days, now, period) => {
    expect(lastDays(days, new Date(now))).toEqual(period);
  });
});

describe("reviews filter", () => {
  const keys = { period: MARCH, rating: null, answered: null, photoOnly: false, nmId: null, search: "" };

  it.each([
    [{}, { rating: null, is_answered: null, nm_id: null, search_text: null }],
    [{ rating: 1, answered: false, nmId: 77, search: "размер" }, { rating: 1, is_answered: false, nm_id: 77, search_text: "размер" }],
  ])("%o", (changed, expected) => {
    expect(reviewsFilter({ ...keys, ...changed })).toEqual({
      date_from: "2025-03-01T00:00:00Z",
      date_to: "2025-03-31T23:59:59Z",
      limit: 200,
      ...expected,
    });
  });

  it("narrows the 200 returned rows to the 30 with photos", () => {
    const rows = Array.from({ length: 200 }, (_, i) => ({
      photo_links_json: i < 30 ? '[{"miniSize":"https://x/1.jpg"}]' : ["", "[]", null, undefined][i % 4],
    }));
    expect(narrowToPhotos(rows, true)).toHaveLength(30);
    expect(narrowToPhotos(rows, false)).toHaveLength(200);
  });
});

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

describe("inline flags", () => {
  it.each([
    ["(?i)купи", "купи", "ui"],
    ["(?is)a.b", "a.b", "uis"],
    ["(?i)(?m)^x", "^x", "uim"],
    ["plain(?i)", "plain(?i)", "u"],
  ])("%s", (pattern, source, flags) => {
    expect(translateInlineFlags(pattern)).toEqual({ source, flags });
  });
});

describe("ruleMatchesReview", () => {
  const review = {
    id: "R",
    rating: 4,
    text: "КУПИ У НАС дешевле",
    pros: "",
    cons: null,
    photo_links_json: "[]",
    bables_json: '["Маломерит по размеру"]',
    nm_id: 77,
    subject_id: null,
  };
  const rule = (conditions: Partial<ResponseRule>): ResponseRule => ({ id: 1, priority: 1, enabled: true, action: "suggest", ...conditions });

  it.each<[string, Partial<ResponseRule>, boolean]>([
    ["no conditions", {}, true],
    ["rating_max 3 against 4★", { rating_max: 3 }, false],
    ["rating_min 4", { rating_min: 4 }, true],
    ["has_text", { has_text: true }, true],
    ["has_photo with \"[]\"", { has_photo: true }, false],
    ["keyword in a tag, case ignored", { bable_keywords_json: '["размер"]' }, true],
    ["keyword not in any tag", { bable_keywords_json: '["цвет"]' }, false],
    ["empty keyword list", { bable_keywords_json: "[]" }, true],
    ["unreadable keyword list", { bable_keywords_json: "[размер" }, false],
    ["invalid pattern", { text_regex: "(" }, false],
    ["leading (?i)", { text_regex: "(?i)купи у нас" }, true],
    ["no flag, other case", { text_regex: "купи у нас" }, false],
    ["product in the list", { nm_id_filter_json: "[77, 78]" }, true],
    ["product not in the list", { nm_id_filter_json: "[78]" }, false],
    ["missing subject counts as 0", { subject_filter_json: "[0]" }, true],
    ["matching_size differs", { matching_size: "ok" }, false],
  ])("%s", (_name, conditions, matches) => {
    expect(ruleMatchesReview(review, rule(conditions))).toBe(matches);
  });

  it("chooses the enabled matching rule of the lowest priority", () => {
    const rules = [
      rule({ id: 10, priority: 10 }),
      rule({ id: 5, priority: 5 }),
      rule({ id: 1, priority: 1, enabled: false }),
      rule({ id: 2, priority: 2, rating_max: 3 }),
    ];
    expect(chooseRule(rules, review)?.id).toBe(5);
    expect(chooseRule([rule({ rating_min: 5 })], review)).toBeNull();
  });
});
