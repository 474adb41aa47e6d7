// One line that says what a rule's conditions ask of a review, and the name of its group.
import { truncateText } from "./clamp";
import { optionLabel, ORDER_STATUS_OPTIONS, SIZE_OPTIONS, type Rule, type TemplateGroup } from "./records";

const isSet = (value: string | null | undefined): value is string => value != null && value !== "";

function ratingPart(min: number | null | undefined, max: number | null | undefined): string | null {
  const hasMin = min != null;
  const hasMax = max != null;
  if (hasMin && hasMax) return min === max ? `${min}★` : `${min}-${max}★`;
  if (hasMin) return `оценка ≥ ${min}`;
  if (hasMax) return `оценка ≤ ${max}`;
  return null;
}

const flagPart = (flag: boolean | null | undefined, yes: string, no: string): string | null =>
  flag == null ? null : flag ? yes : no;

export function conditionsSummary(rule: Rule): string {
  const parts = [
    ratingPart(rule.rating_min, rule.rating_max),
    flagPart(rule.has_text, "есть текст", "без текста"),
    flagPart(rule.has_photo, "с фото", "без фото"),
    isSet(rule.matching_size) ? `размер: ${optionLabel(SIZE_OPTIONS, rule.matching_size)}` : null,
    isSet(rule.order_status) ? `статус: ${optionLabel(ORDER_STATUS_OPTIONS, rule.order_status)}` : null,
    isSet(rule.text_regex) ? `regex: ${truncateText(rule.text_regex, 40)}` : null,
    isSet(rule.bable_keywords_json) ? `bables: ${truncateText(rule.bable_keywords_json, 30)}` : null,
    isSet(rule.nm_id_filter_json) ? "SKU фильтр" : null,
    isSet(rule.subject_filter_json) ? "категория фильтр" : null,
  ].filter((part): part is string => part !== null);
  return parts.length > 0 ? parts.join(" · ") : "(без условий — матчит всё)";
}

/** "→ группа: " and the group's name, or the deleted-group mark when no loaded group has the id. */
export function groupBadge(groupId: number, groups: readonly TemplateGroup[]): string {
  const group = groups.find((candidate) => candidate.id === groupId);
  return `→ группа: ${group ? group.name : `(удалена id=${groupId})`}`;
}
