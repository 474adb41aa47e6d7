// The records of the automatic-answers tab as the native side sends and takes them, the labels of
// their codes, and the fresh records the editors start from.
import type { ResponseRule } from "../../../shared/responses/ruleMatch";

export interface ResponseSettings {
  seller_id: number;
  auto_send_enabled: boolean;
  auto_send_delay_minutes: number;
  daily_auto_send_cap: number;
  daily_count_today: number;
  daily_count_date: string | null;
  catch_up_mode: boolean;
  catch_up_started_at: string | null;
  template_variability_random: boolean;
  updated_at: string;
}

export interface QueueEntry {
  id: number;
  review_id: string;
  rule_id: number | null;
  template_id: number | null;
  rendered_text: string;
  scheduled_at: string;
  status: string;
  sent_at: string | null;
  error: string | null;
  seller_id: number;
  created_at: string;
}

export interface AuditEntry {
  id: number;
  review_id: string;
  rule_id: number | null;
  template_id: number | null;
  action: string;
  final_text: string | null;
  actor: string;
  seller_id: number;
  created_at: string;
}

export interface Rule extends ResponseRule {
  name: string;
  seller_id: number;
  created_at: string;
  updated_at: string;
}

export interface TemplateGroup {
  id: number;
  name: string;
  description: string | null;
  seller_id: number;
  created_at: string;
}

export interface TemplateVariant {
  id: number;
  group_id: number;
  text: string;
  enabled: boolean;
  use_count: number;
  last_used_at: string | null;
  seller_id: number;
  created_at: string;
}

/** The switches and limits whose change enables saving. */
const EDITABLE_SETTINGS = [
  "auto_send_enabled",
  "auto_send_delay_minutes",
  "daily_auto_send_cap",
  "catch_up_mode",
  "template_variability_random",
] as const;

export const settingsChanged = (saved: ResponseSettings, edited: ResponseSettings): boolean =>
  EDITABLE_SETTINGS.some((key) => saved[key] !== edited[key]);

export const DELAY_RANGE = { min: 1, max: 60, fallback: 10 };
export const CAP_RANGE = { min: 1, max: 200, fallback: 50 };

// "unconfirmed": posted by a process that ended before the marketplace's verdict was stored.
const QUEUE_STATUSES: Record<string, { label: string; order: number }> = {
  pending: { label: "В очереди", order: 0 },
  sending: { label: "Отправляется", order: 1 },
  failed: { label: "Ошибка", order: 2 },
  unconfirmed: { label: "Не подтверждено", order: 3 },
  sent: { label: "Отправлено", order: 4 },
  cancelled: { label: "Отменено", order: 5 },
};

export const queueStatusLabel = (status: string): string => QUEUE_STATUSES[status]?.label ?? status;

/** The statuses as the queue lists them: pending first, then sending, failed, unconfirmed, sent,
 * cancelled, and any other by name. */
export function queueStatusOrder(statuses: readonly string[]): string[] {
  const order = (status: string) => QUEUE_STATUSES[status]?.order ?? 6;
  return [...statuses].sort((a, b) => order(a) - order(b) || (a < b ? -1 : a > b ? 1 : 0));
}

/** The badge kinds of actions; each names a class of the tab's style module. */
export type ActionKind = "actionAutoSend" | "actionSuggest" | "actionManual" | "actionComplain" | "actionIgnore" | "actionFailed";

const AUDIT_ACTIONS: Record<string, { label: string; kind: ActionKind }> = {
  auto_send: { label: "Авто-отправка", kind: "actionAutoSend" },
  sent: { label: "Отправлено", kind: "actionAutoSend" },
  auto_queued: { label: "В очередь", kind: "actionSuggest" },
  suggested: { label: "Предложение", kind: "actionSuggest" },
  manual: { label: "Вручную", kind: "actionManual" },
  complained: { label: "Жалоба", kind: "actionComplain" },
  cancelled: { label: "Отменено", kind: "actionIgnore" },
  edited: { label: "Отредактировано", kind: "actionIgnore" },
  failed: { label: "Ошибка", kind: "actionFailed" },
  unconfirmed: { label: "Не подтверждено", kind: "actionManual" },
};

/** A log action's label and badge kind; an unknown action is its raw text without a kind. */
export const auditAction = (action: string): { label: string; kind?: ActionKind } => AUDIT_ACTIONS[action] ?? { label: action };

/** The rule actions in the order of the editor's list. */
export const RULE_ACTIONS: { value: string; label: string; hint: string; kind: ActionKind }[] = [
  {
    value: "auto_send",
    label: "Авто-отправка",
    hint: "Поставить в очередь и отправить через delay при включённом master switch",
    kind: "actionAutoSend",
  },
  {
    value: "suggest",
    label: "Предложить (черновик)",
    hint: "Сформировать черновик в drill-down — seller подтверждает вручную",
    kind: "actionSuggest",
  },
  { value: "manual", label: "Только вручную", hint: "Не предлагать шаблон — отображать «manual» в drill-down", kind: "actionManual" },
  { value: "complain", label: "Пожаловаться в WB", hint: "Спам/реклама конкурента — surface в AlertsTab feed", kind: "actionComplain" },
  {
    value: "ignore",
    label: "Игнорировать",
    hint: "Полностью пропустить в обработке — без audit, без действия",
    kind: "actionIgnore",
  },
];

export const ruleAction = (action: string) => RULE_ACTIONS.find((entry) => entry.value === action);
export const ruleActionLabel = (action: string): string => ruleAction(action)?.label ?? action;

/** Only these actions answer with a template, so only they offer the group. */
export const usesTemplateGroup = (action: string): boolean => action === "auto_send" || action === "suggest";

export const SIZE_OPTIONS: { value: string; label: string }[] = [
  { value: "", label: "—" },
  { value: "ok", label: "Подошёл" },
  { value: "smaller", label: "Маломерит" },
  { value: "bigger", label: "Большемерит" },
];

export const ORDER_STATUS_OPTIONS: { value: string; label: string }[] = [
  { value: "", label: "—" },
  { value: "buyout", label: "Выкуплен" },
  { value: "rejected", label: "Отказался" },
  { value: "returned", label: "Вернул" },
  { value: "notSpecified", label: "Не указано" },
];

export const optionLabel = (options: { value: string; label: string }[], value: string): string =>
  options.find((option) => option.value === value)?.label ?? value;

export const TOKENS: { token: string; description: string }[] = [
  { token: "{userName}", description: "имя покупателя (или «покупатель»)" },
  { token: "{productName}", description: "название товара (или «товар»)" },
  { token: "{brandName}", description: "бренд (или «наш бренд»)" },
  { token: "{rating}", description: "оценка 1-5" },
  { token: "{matchingSizeText}", description: "размер: «подошёл/маломерит/большемерит»" },
  { token: "{orderStatusText}", description: "«выкуплен/отказался/вернул»" },
];

export const newRule = (count: number): Rule => ({
  id: 0,
  name: "",
  priority: count + 1,
  enabled: true,
  rating_min: null,
  rating_max: null,
  has_text: null,
  has_photo: null,
  matching_size: null,
  order_status: null,
  bable_keywords_json: null,
  text_regex: null,
  nm_id_filter_json: null,
  subject_filter_json: null,
  action: "suggest",
  template_group_id: null,
  seller_id: 1,
  created_at: "",
  updated_at: "",
});

export const newGroup = (): TemplateGroup => ({ id: 0, name: "", description: null, seller_id: 1, created_at: "" });

export const newVariant = (groupId: number): TemplateVariant => ({
  id: 0,
  group_id: groupId,
  text: "",
  enabled: true,
  use_count: 0,
  last_used_at: null,
  seller_id: 1,
  created_at: "",
});

/** A stored record's creation time, or now for a new one. */
export const createdAtOrNow = (createdAt: string, now: Date = new Date()): string => createdAt || now.toISOString();

/** The rule ids after moving the rule at `index` of the sorted list by `step` (−1 up, +1 down). */
export function movedIds(sorted: readonly Rule[], index: number, step: -1 | 1): number[] {
  const ids = sorted.map((rule) => rule.id);
  const other = index + step;
  if (other < 0 || other >= ids.length) return ids;
  [ids[index], ids[other]] = [ids[other], ids[index]];
  return ids;
}

export const byPriority = (rules: readonly Rule[]): Rule[] => [...rules].sort((a, b) => a.priority - b.priority);

export const ANSWER_LENGTH = { min: 2, max: 5000 };
/** The longest rule or group name the native side stores, in characters. */
export const NAME_MAX_LENGTH = 100;
