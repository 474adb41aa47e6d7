// Which automatic-response rule applies to a review: the same conditions the native responder
// tests, so a review's suggested answer and the rules' preview offer what the queue would send.
import { compilePattern } from "./inlineFlags";

export interface MatchableReview {
  id: string;
  rating: number;
  text?: string | null;
  pros?: string | null;
  cons?: string | null;
  photo_links_json?: string | null;
  matching_size?: string | null;
  order_status?: string | null;
  bables_json?: string | null;
  nm_id?: number | null;
  subject_id?: number | null;
}

export interface ResponseRule {
  id: number;
  name?: string | null;
  priority: number;
  enabled: boolean;
  action: string;
  template_group_id?: number | null;
  rating_min?: number | null;
  rating_max?: number | null;
  has_text?: boolean | null;
  has_photo?: boolean | null;
  matching_size?: string | null;
  order_status?: string | null;
  bable_keywords_json?: string | null;
  text_regex?: string | null;
  nm_id_filter_json?: string | null;
  subject_filter_json?: string | null;
}

class NoMatch extends Error {}

const isSet = (value: string | null | undefined): value is string => value != null && value !== "";

function parseJson(text: string): unknown {
  try {
    return JSON.parse(text);
  } catch {
    throw new NoMatch();
  }
}

/** The parsed list when the rule sets a non-empty one; null means the condition is not tested. */
function ruleList(text: string | null | undefined): unknown[] | null {
  if (!isSet(text)) return null;
  const value = parseJson(text);
  return Array.isArray(value) && value.length > 0 ? value : null;
}

export function hasPhotos(photoLinksJson: string | null | undefined): boolean {
  return isSet(photoLinksJson) && photoLinksJson !== "[]" && photoLinksJson !== "null";
}

function reviewTags(bablesJson: string | null | undefined): string[] {
  if (!isSet(bablesJson)) return [];
  const value = parseJson(bablesJson);
  if (!Array.isArray(value)) return [];
  return value.filter((tag): tag is string => typeof tag === "string").map((tag) => tag.toLowerCase());
}

function keywordsHold(rule: ResponseRule, review: MatchableReview): boolean {
  const keywords = ruleList(rule.bable_keywords_json);
  if (!keywords) return true;
  const tags = reviewTags(review.bables_json);
  return keywords
    .filter((word): word is string => typeof word === "string")
    .some((word) => tags.some((tag) => tag.includes(word.toLowerCase())));
}

function regexHolds(rule: ResponseRule, review: MatchableReview): boolean {
  if (!isSet(rule.text_regex)) return true;
  const pattern = compilePattern(rule.text_regex);
  if (!pattern) return false;
  return pattern.test([review.text ?? "", review.pros ?? "", review.cons ?? ""].join(" "));
}

function conditionsHold(rule: ResponseRule, review: MatchableReview): boolean {
  if (rule.rating_min != null && review.rating < rule.rating_min) return false;
  if (rule.rating_max != null && review.rating > rule.rating_max) return false;
  if (rule.has_text != null && [review.text, review.pros, review.cons].some(isSet) !== rule.has_text) return false;
  if (rule.has_photo != null && hasPhotos(review.photo_links_json) !== rule.has_photo) return false;
  if (isSet(rule.matching_size) && review.matching_size !== rule.matching_size) return false;
  if (isSet(rule.order_status) && review.order_status !== rule.order_status) return false;
  if (!keywordsHold(rule, review)) return false;
  if (!regexHolds(rule, review)) return false;
  const products = ruleList(rule.nm_id_filter_json);
  if (products && !products.includes(review.nm_id)) return false;
  const subjects = ruleList(rule.subject_filter_json);
  if (subjects && !subjects.includes(review.subject_id ?? 0)) return false;
  return true;
}

/** Whether every condition the rule sets holds; unreadable JSON or an invalid pattern never matches. */
export function ruleMatchesReview(review: MatchableReview, rule: ResponseRule): boolean {
  try {
    return conditionsHold(rule, review);
  } catch (error) {
    if (error instanceof NoMatch) return false;
    throw error;
  }
}

/** The enabled matching rule of the lowest priority; equal priorities keep the order received. */
export function chooseRule(rules: readonly ResponseRule[], review: MatchableReview): ResponseRule | null {
  const ordered = [...rules].sort((a, b) => a.priority - b.priority);
  return ordered.find((rule) => rule.enabled && ruleMatchesReview(review, rule)) ?? null;
}
