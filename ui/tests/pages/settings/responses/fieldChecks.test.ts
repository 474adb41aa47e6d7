// What the rule and group editors refuse where it is typed: names past their limit, and «JSON
// массив» fields that do not read as the list their condition takes.
import { describe, expect, it } from "vitest";
import { jsonListProblem, nameProblem, ruleProblems, type RuleJsonField } from "../../../../src/pages/settings/responses/fieldChecks";
import type { Rule } from "../../../../src/pages/settings/responses/records";

const WORDS = 'нужен список слов в кавычках в квадратных скобках, например ["прекрасный", "красивый"].';
const NUMBERS = "нужен список целых чисел в квадратных скобках, например [12345, 67890].";

describe("the rule's fields", () => {
  it.each([
    ["a", null],
    ["я".repeat(100), null],
    ["💚".repeat(100), null],
    ["я".repeat(101), "Название правила длиннее 100 символов (сейчас 101)."],
  ])("a name %#", (name, problem) => expect(nameProblem("Название правила", name)).toBe(problem));

  it.each<[RuleJsonField, string | null, string | null]>([
    ["bable_keywords_json", null, null],
    ["bable_keywords_json", "", null],
    ["bable_keywords_json", '["прекрасный", "красивый"]', null],
    ["bable_keywords_json", "[]", null],
    ["bable_keywords_json", "прекрасный, красивый", `Это не JSON: ${WORDS}`],
    ["bable_keywords_json", '["прекрасный",]', `Это не JSON: ${WORDS}`],
    ["bable_keywords_json", '"прекрасный"', `Н${WORDS.slice(1)}`],
    ["bable_keywords_json", "[1, 2]", `Н${WORDS.slice(1)}`],
    ["nm_id_filter_json", "[12345, 67890]", null],
    ["nm_id_filter_json", "[12345.5]", `Н${NUMBERS.slice(1)}`],
    ["nm_id_filter_json", '["12345"]', `Н${NUMBERS.slice(1)}`],
    ["nm_id_filter_json", "{}", `Н${NUMBERS.slice(1)}`],
    ["subject_filter_json", "[177, 200", "Это не JSON: нужен список целых чисел в квадратных скобках, например [177, 200]."],
  ])("%s %j", (field, text, problem) => expect(jsonListProblem(field, text)).toBe(problem));

  it("names every refused field of a rule, and none of a sound one", () => {
    const rule = { id: 0, name: "x".repeat(120), priority: 1, enabled: true, action: "suggest", seller_id: 1, created_at: "", updated_at: "" } as Rule;
    expect(ruleProblems(rule)).toEqual({ name: "Название правила длиннее 100 символов (сейчас 120)." });
    expect(Object.keys(ruleProblems({ ...rule, name: "ok", bable_keywords_json: "[", subject_filter_json: "[1]" }))).toEqual(["bable_keywords_json"]);
    expect(ruleProblems({ ...rule, name: "ok" })).toEqual({});
  });
});
