// The texts of the sync banners and of the one-star notice.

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
const seconds = (result: ReputationSyncResult) => (result.elapsed_ms / 1000).toFixed(1);

export function successText(result: ReputationSyncResult): string {
  const reviews = fetched(result.reviews_unanswered) + fetched(result.reviews_answered);
  const questions = fetched(result.questions_unanswered) + fetched(result.questions_answered);
  let text = `✅ Синхронизация завершена за ${seconds(result)}с. Загружено ${reviews} отзывов, ${questions} вопросов.`;
  const created = result.notifications_created ?? 0;
  if (created > 0) text += ` Создано ${created} нотификаций (${result.notifications_critical_created ?? 0} критичных).`;
  return text;
}

export function warningText(result: ReputationSyncResult): string {
  return `⚠️ Синхронизация завершена за ${seconds(result)}с с ${result.warnings?.length ?? 0} предупреждениями.`;
}

/** The ending of "отзыв" after n as these notices write it: 1 → "", 2–4 → "а", otherwise "ов". */
export function reviewEnding(n: number): string {
  if (n === 1) return "";
  if (n >= 2 && n <= 4) return "а";
  return "ов";
}
