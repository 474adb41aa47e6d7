// What the cost-price tab says of the profit recompute that a change of cost prices starts in the
// background: one line for each "pnl_recompute" event, the latest standing. The events come in the
// order the native queue changed, so the last one tells whether a recompute is still going on.
import type { PnlRecomputeNotice } from "../../api/events";
import { formatDate } from "../../shared/format";

export interface RecomputeLine {
  kind: "progress" | "success" | "error";
  text: string;
}

const days = (from: string, to: string) => (from === to ? formatDate(from) : `${formatDate(from)} — ${formatDate(to)}`);

export function recomputeLine(notice: PnlRecomputeNotice): RecomputeLine {
  switch (notice.state) {
    case "running":
      return { kind: "progress", text: "⏳ Пересчитываем прибыль с новой себестоимостью…" };
    case "failed":
      return { kind: "error", text: `Не удалось пересчитать прибыль: ${notice.error ?? "неизвестная ошибка"}` };
    case "done":
      return notice.date_from && notice.date_to
        ? { kind: "success", text: `✅ Прибыль пересчитана за ${days(notice.date_from, notice.date_to)}: цифры обновлены` }
        : { kind: "success", text: "✅ Цифры не изменились: продаж с этих дат в финансовых отчётах ещё нет" };
  }
}
