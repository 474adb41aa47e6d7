// What the rule and group editors refuse where it is typed, each as one Russian sentence under its
// field: a name longer than the tab shows (the native side refuses it too), and a «JSON массив»
// field that does not read as the list its condition takes (a list of words for the bables, of
// whole numbers for the SKU and category filters). An editor saves nothing while one stands.
import { countRu } from "../../../shared/plural";
import { NAME_MAX_LENGTH, type Rule } from "./records";

export type RuleJsonField = "bable_keywords_json" | "nm_id_filter_json" | "subject_filter_json";
export type RuleProblems = Partial<Record<"name" | RuleJsonField, string>>;

/** "Название правила длиннее 100 символов (сейчас 140)" for a name past the limit, counted in characters. */
export function nameProblem(what: string, name: string): string | null {
  const length = [...name].length;
  if (length <= NAME_MAX_LENGTH) return null;
  return `${what} длиннее ${countRu(NAME_MAX_LENGTH, "символа", "символов", "символов")} (сейчас ${length}).`;
}

const JSON_LISTS: Record<RuleJsonField, { holds: (item: unknown) => boolean; example: string }> = {
  bable_keywords_json: { holds: (item) => typeof item === "string", example: '["прекрасный", "красивый"]' },
  nm_id_filter_json: { holds: (item) => Number.isSafeInteger(item), example: "[12345, 67890]" },
  subject_filter_json: { holds: (item) => Number.isSafeInteger(item), example: "[177, 200]" },
};

/** Why the text of a JSON field is refused; null for an empty field or a list of what it takes. */
export function jsonListProblem(field: RuleJsonField, text: string | null | undefined): string | null {
  if (text === null || text === undefined || text === "") return null;
  const { holds, example } = JSON_LISTS[field];
  const wanted = field === "bable_keywords_json" ? "список слов в кавычках" : "список целых чисел";
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return `Это не JSON: нужен ${wanted} в квадратных скобках, например ${example}.`;
  }
  if (!Array.isArray(value) || !value.every(holds)) return `Нужен ${wanted} в квадратных скобках, например ${example}.`;
  return null;
}

/** Every refused field of the rule, by field. */
export function ruleProblems(rule: Rule): RuleProblems {
  const problems: RuleProblems = {};
  const name = nameProblem("Название правила", rule.name);
  if (name) problems.name = name;
  for (const field of Object.keys(JSON_LISTS) as RuleJsonField[]) {
    const problem = jsonListProblem(field, rule[field]);
    if (problem) problems[field] = problem;
  }
  return problems;
}
