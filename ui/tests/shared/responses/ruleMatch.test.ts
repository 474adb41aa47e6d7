// Which automatic-response rule applies to a review.
import { describe, expect, it } from "vitest";
import { chooseRule, ruleMatchesReview, type ResponseRule } from "../../../src/shared/responses/ruleMatch";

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
