// The message after recomputing orders_geo from the raw store, and whether the reports reload.
import { pluralRu } from "../../../shared/plural";
import { formatDecimal } from "../../../shared/format";

export interface MaterializeClass {
  class: string;
  rows_inserted: number;
  blobs_read: number;
  duration_ms: number;
}

export function recomputeOutcome(perClass: MaterializeClass[] | undefined): { message: string; reload: boolean } {
  const entry = perClass?.find((item) => item.class === "orders_geo");
  if (!entry) return { message: "⚠️ Materialize вернул отчёт без секции `orders_geo` — что-то пошло не так. Проверьте логи.", reload: false };
  if (entry.rows_inserted === 0 && entry.blobs_read === 0)
    return {
      message:
        "ℹ️ В raw cache нет сохранённых ответов `wb_orders` — нечего пересчитывать. Запустите основной sync «Синхронизация» хотя бы раз.",
      reload: true,
    };
  const seconds = formatDecimal(entry.duration_ms / 1000, 1);
  return {
    message: `✓ orders_geo пересчитан: ${entry.rows_inserted} ${pluralRu(entry.rows_inserted, "строка", "строки", "строк")} из ${entry.blobs_read} blobs за ${seconds}с. Если перерасход пересчитался слабо — за более старые периоды данных в WB API уже нет; нужен расширенный sync orders.`,
    reload: true,
  };
}

/** Warnings the attribution banner already explains are not repeated. */
const ATTRIBUTION_WARNING = /маршрут.*не определ|без атрибуци/i;
export const shownWarnings = (warnings: string[]): string[] => warnings.filter((text) => !ATTRIBUTION_WARNING.test(text));

/** The attributed and pending parts of the meter, percent of its width; a report without
 * deliveries has nothing attributed and leaves it empty. */
export function attributionParts(total: number, classified: number, unknown: number): { done: number; pending: number } {
  if (total === 0) return { done: 0, pending: 0 };
  return { done: (classified / total) * 100, pending: (unknown / total) * 100 };
}
