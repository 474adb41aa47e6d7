// A rule's conditions in one line, and the badge of its group.
import { describe, expect, it } from "vitest";
import { conditionsSummary, groupBadge } from "../../../../src/pages/settings/responses/conditionsSummary";
import { newRule, type Rule } from "../../../../src/pages/settings/responses/records";

describe("rules", () => {
  const rule = (fields: Partial<Rule>): Rule => ({ ...newRule(0), ...fields });
  it.each([
    [{ rating_min: 5, rating_max: 5, has_photo: true, matching_size: "smaller" }, "5★ · с фото · размер: Маломерит"],
    [{}, "(без условий — матчит всё)"],
    [{ rating_min: 1, rating_max: 3, has_text: false }, "1-3★ · без текста"],
    [{ rating_min: 4 }, "оценка ≥ 4"],
    [{ rating_max: 2, order_status: "returned", has_photo: false }, "оценка ≤ 2 · без фото · статус: Вернул"],
    [{ matching_size: "huge", text_regex: "(?i)" + "x".repeat(50) }, `размер: huge · regex: (?i)${"x".repeat(35)}…`],
    [{ bable_keywords_json: '["прекрасный", "красивый", "удобный"]', nm_id_filter_json: "[1]", subject_filter_json: "[2]" }, 'bables: ["прекрасный", "красивый", "у… · SKU фильтр · категория фильтр'],
  ])("conditions %j read %s", (fields, summary) => expect(conditionsSummary(rule(fields))).toBe(summary));

  it("names a group that no longer exists by its id", () => {
    const groups = [{ id: 3, name: "thanks_5", description: null, seller_id: 1, created_at: "" }];
    expect(groupBadge(3, groups)).toBe("→ группа: thanks_5");
    expect(groupBadge(7, groups)).toBe("→ группа: (удалена id=7)");
  });
});
