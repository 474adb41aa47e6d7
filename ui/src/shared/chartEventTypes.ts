// The merchant's dated business actions (chart events) and the one catalogue of their types, with
// the label and colour the dashboard and the actions page both show.

export type ChartEventStatus = "planned" | "in_progress" | "completed" | "cancelled";

export interface ChartEvent {
  id: number;
  date: string;
  event_type: string;
  description: string;
  status: ChartEventStatus;
  planned_date: string | null;
  executed_date: string | null;
  sku_ids: number[];
  campaign_ids: number[];
  created_at?: string;
}

export const CHART_EVENT_TYPES: { key: string; label: string; colour: string }[] = [
  { key: "card_update", label: "Изменение карточки", colour: "#3b82f6" },
  { key: "price_change", label: "Изменение цены", colour: "#f59e0b" },
  { key: "ad_start", label: "Запуск рекламы", colour: "#22c55e" },
  { key: "ad_stop", label: "Остановка рекламы", colour: "#ef4444" },
  { key: "restock", label: "Поставка товара", colour: "#8b5cf6" },
  { key: "budget_change", label: "Изменение бюджета", colour: "#06b6d4" },
  { key: "promo_start", label: "Начало акции", colour: "#ec4899" },
  { key: "promo_end", label: "Конец акции", colour: "#f43f5e" },
  { key: "season", label: "Сезонное событие", colour: "#14b8a6" },
  { key: "competitor", label: "Действие конкурента", colour: "#78716c" },
  { key: "task", label: "Задача", colour: "#a855f7" },
  { key: "other", label: "Другое", colour: "#6b7280" },
];

const UNKNOWN_TYPE_COLOUR = "#6b7280";

/** The catalogue's label, or the key itself for a type outside it. */
export const chartEventTypeLabel = (key: string): string => CHART_EVENT_TYPES.find((type) => type.key === key)?.label ?? key;

export const chartEventTypeColour = (key: string): string =>
  CHART_EVENT_TYPES.find((type) => type.key === key)?.colour ?? UNKNOWN_TYPE_COLOUR;
