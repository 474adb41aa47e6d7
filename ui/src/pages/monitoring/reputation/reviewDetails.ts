// What the review details modal derives from a review row: photos, tags, labels, metadata rows
// and the portal link. Photo and video addresses pass only as plain web addresses.
import { MISSING } from "../../../shared/format";
import { safeUrl } from "../safeUrl";
import type { AnyRow } from "./loads";

export const SELLER_PORTAL_URL = "https://seller.wildberries.ru";

export interface Photo {
  full: string;
  mini: string;
}

function parseArray(text: unknown): unknown[] {
  if (typeof text !== "string" || text === "") return [];
  try {
    const value: unknown = JSON.parse(text);
    return Array.isArray(value) ? value : [];
  } catch {
    return [];
  }
}

export function reviewPhotos(review: AnyRow): Photo[] {
  return parseArray(review.photo_links_json).flatMap((item) => {
    const { fullSize, miniSize } = (item ?? {}) as { fullSize?: unknown; miniSize?: unknown };
    const full = safeUrl(fullSize);
    const mini = safeUrl(miniSize);
    return full && mini ? [{ full, mini }] : [];
  });
}

export const reviewTagList = (review: AnyRow): string[] =>
  parseArray(review.bables_json).filter((tag): tag is string => typeof tag === "string");

const hasAnswerState = (review: AnyRow) => !!review.answer_state && review.answer_state !== "none";

export const isUnanswered = (review: AnyRow) => !review.answer_text && !hasAnswerState(review);

export function portalUrl(review: AnyRow): string {
  const path = "/feedbacks-questions/feedbacks";
  return `${SELLER_PORTAL_URL}${hasAnswerState(review) ? `${path}-archive` : path}`;
}

/** "★★★☆☆" for 3. */
export const stars = (rating: number) => "★".repeat(rating) + "☆".repeat(Math.max(0, 5 - rating));

export function formatDateTime(value: unknown): string {
  if (typeof value !== "string" || value === "") return MISSING;
  const match = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2})/.exec(value);
  return match ? `${match[3]}.${match[2]}.${match[1]} ${match[4]}:${match[5]}` : value.slice(0, 10);
}

const labelled = (labels: Record<string, string>) => (value: unknown) =>
  typeof value === "string" && value !== "" ? (labels[value] ?? value) : null;

export const sizeLabel = labelled({ ok: "✅ Подошёл", smaller: "⚠️ Маломерит", bigger: "⚠️ Большемерит" });
export const orderLabel = labelled({ buyout: "✅ Выкуплен", rejected: "❌ Отказ", returned: "↩️ Возврат", notSpecified: "—" });
export const answerStateLabel = labelled({
  none: "Не отвечен",
  wbRu: "✅ Отвечен",
  reviewRequired: "⏳ На модерации",
  rejected: "❌ Отклонён модерацией",
});

const present = (value: unknown) => value !== null && value !== undefined && value !== "" && value !== 0;
const capitalised = (value: string) => value.charAt(0).toUpperCase() + value.slice(1);

/** The metadata rows that have a value, in their fixed order. */
export function metadataRows(review: AnyRow): [string, string][] {
  const rows: [string, unknown][] = [
    ["Дата", formatDateTime(review.created_date)],
    ["Покупатель", present(review.user_name) ? capitalised(String(review.user_name)) : null],
    ["Товар", review.product_name],
    ["Бренд", review.brand_name],
    ["Категория", review.subject_name],
    ["Размер", review.size],
    ["Цвет", review.color],
    ["Артикул продавца", review.supplier_article],
    ["nm_id", String(review.nm_id ?? MISSING)],
    ["Размер по факту", sizeLabel(review.matching_size)],
    ["Статус заказа", orderLabel(review.order_status)],
    ["Статус ответа", answerStateLabel(review.answer_state)],
    ["Дата ответа", present(review.answer_create_date) ? formatDateTime(review.answer_create_date) : null],
    ["SHK заказа", review.last_order_shk_id],
    ["Дата заказа", present(review.last_order_created_at) ? formatDateTime(review.last_order_created_at) : null],
  ];
  return rows.filter(([, value]) => present(value)).map(([label, value]) => [label, String(value)]);
}

/** The first `limit` characters (code points) of the text, with "…" when it was longer. */
export function cutText(text: string, limit: number): string {
  const chars = [...text];
  return chars.length > limit ? `${chars.slice(0, limit).join("")}…` : text;
}
