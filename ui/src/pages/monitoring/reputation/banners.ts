// The texts of the sync banners and of the one-star notice.
import { countRu, pluralRu } from "../../../shared/plural";
import { formatDecimal } from "../../../shared/format";

export const REVIEWS = ["отзыв", "отзыва", "отзывов"] as const;
const NOTIFICATIONS = ["нотификация", "нотификации", "нотификаций"] as const;

export interface SyncCounts {
  fetched?: number;
}

export interface ReputationSyncResult {
  reviews_unanswered?: SyncCounts;
  reviews_answered?: SyncCounts;
  questions_unanswered?: SyncCounts;
  questions_answered?: SyncCounts;
  notifications_created?: number;
  notifications_critical_created?: number;
  warnings?: string[];
  elapsed_ms: number;
}

const fetched = (counts?: SyncCounts) => counts?.fetched ?? 0;
const seconds = (result: ReputationSyncResult) => formatDecimal(result.elapsed_ms / 1000, 1);

export function successText(result: ReputationSyncResult): string {
  const reviews = fetched(result.reviews_unanswered) + fetched(result.reviews_answered);
  const questions = fetched(result.questions_unanswered) + fetched(result.questions_answered);
  let text = `✅ Синхронизация завершена за ${seconds(result)}с. Загружено ${countRu(reviews, ...REVIEWS)}, ${countRu(questions, "вопрос", "вопроса", "вопросов")}.`;
  const created = result.notifications_created ?? 0;
  const critical = result.notifications_critical_created ?? 0;
  if (created > 0) text += ` Создано ${countRu(created, ...NOTIFICATIONS)} (${countRu(critical, "критичная", "критичных", "критичных")}).`;
  return text;
}

export function warningText(result: ReputationSyncResult): string {
  const warnings = result.warnings?.length ?? 0;
  return `⚠️ Синхронизация завершена за ${seconds(result)}с с ${countRu(warnings, "предупреждением", "предупреждениями", "предупреждениями")}.`;
}

/** The one-star notice's words after its count: "1 неотвеченный 1★ отзыв", "3 неотвеченных 1★ отзыва". */
export const unansweredOneStar = (n: number): string =>
  pluralRu(n, "неотвеченный 1★ отзыв", "неотвеченных 1★ отзыва", "неотвеченных 1★ отзывов");
