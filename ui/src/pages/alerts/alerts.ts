// What the alert feed knows about a notification: its type label, severity icon, age and the
// screen its source lives on.

export type Severity = "critical" | "warning" | "info";
export type SeverityFilter = "all" | "warning_or_above" | "critical";

export interface AlertNotification {
  id: number;
  type: string;
  severity: string;
  source_table: string;
  source_id: string;
  title: string;
  body: string;
  action_url: string | null;
  created_at: string;
  read_at: string | null;
}

const TYPE_LABELS: Record<string, string> = {
  penalty: "Штраф (габариты)",
  deduction: "Удержание (подмена)",
  goods_labeling: "Штраф (маркировка)",
  antifraud: "Антифрод (самовыкупы)",
  review_1star: "1★ отзыв",
  review_2star: "2★ отзыв",
  rating_drop: "Падение рейтинга",
  response_failed: "Ошибка автоответа",
  response_sent: "Автоответ отправлен",
  response_unconfirmed: "Автоответ не подтверждён",
  daily_cap_reached: "Дневной лимит автоответов",
  localization_warning: "🚚 ИЛ растёт",
  localization_critical: "🚨 ИЛ критичный",
  distribution_index_pending: "⚠️ ИРП пенальти ожидается",
  stockout_warning: "⚠️ Стокаут < 7 дней",
  stockout_critical: "🚨 Стокаут < 3 дней",
  cash_gap_warning: "💰 Кассовый разрыв",
};

const SEVERITY_ICONS: Record<string, string> = { critical: "🚨", warning: "⚠️", info: "ℹ️" };

const COMPLIANCE_TABLES = ["wb_penalties", "wb_warehouse_measurements", "wb_deductions", "wb_goods_labeling", "wb_antifraud_orders"];

export const typeLabel = (type: string): string => TYPE_LABELS[type] ?? type;
export const severityIcon = (severity: string): string => SEVERITY_ICONS[severity] ?? "•";

const REVIEW_ROUTE = "/monitoring?tab=reputation&review=";

/**
 * The route a notification's source lives on, or null when it has none to open. An entry of the
 * answer queue opens the review it answers, through the address its notification carries.
 */
export function sourceRoute(sourceTable: string, sourceId: string, actionUrl: string | null = null): string | null {
  if (sourceTable === "localization") return "/logistics";
  if (sourceTable === "cash_bridge") return "/finances?tab=cashbridge";
  if (sourceTable === "wb_reviews") return REVIEW_ROUTE + encodeURIComponent(sourceId);
  if (sourceTable === "response_queue") return actionUrl?.startsWith(REVIEW_ROUTE) ? actionUrl : null;
  if (sourceTable === "wb_questions") return "/monitoring?tab=reputation&sub=questions";
  if (COMPLIANCE_TABLES.includes(sourceTable)) return "/monitoring?tab=penalties";
  return null;
}

export function matchesSeverity(filter: SeverityFilter, severity: string): boolean {
  if (filter === "critical") return severity === "critical";
  if (filter === "warning_or_above") return severity === "critical" || severity === "warning";
  return true;
}

/** The severity chips in their order; "Внимание" shows the critical entries with the warnings. */
export const SEVERITY_CHIPS: { filter: SeverityFilter; label: string }[] = [
  { filter: "all", label: "Все" },
  { filter: "warning_or_above", label: "⚠️ Внимание" },
  { filter: "critical", label: "🚨 Критичные" },
];

/** The entries a severity filter shows, in the list's order. */
export const shownAlerts = <T extends { severity: string }>(filter: SeverityFilter, items: readonly T[]): T[] =>
  items.filter((item) => matchesSeverity(filter, item.severity));

/** Each chip's text with the count of the entries it shows: «⚠️ Внимание (7)». */
export const chipText = (chip: { filter: SeverityFilter; label: string }, items: readonly { severity: string }[]): string =>
  `${chip.label} (${shownAlerts(chip.filter, items).length})`;

/** Whole units elapsed since `createdAt`; a text that is no date-time comes back unchanged. */
export function alertAge(createdAt: string, now: number = Date.now()): string {
  const at = Date.parse(createdAt);
  if (Number.isNaN(at)) return createdAt;
  const minutes = Math.floor((now - at) / 60_000);
  if (minutes < 1) return "только что";
  if (minutes < 60) return `${minutes} мин назад`;
  const hours = Math.floor(minutes / 60);
  if (hours < 24) return `${hours} ч назад`;
  const days = Math.floor(hours / 24);
  if (days < 30) return `${days} дн назад`;
  return new Date(at).toISOString().slice(0, 10);
}
