// What the actions page computes about its actions: the statuses, the due reminders, the changes a
// button or a drop makes (always the whole action, as `update_chart_event` wants it), the filter
// and the editor's result.
import { save_chart_event, update_chart_event } from "../../api/commands";
import { addDays } from "../../shared/dates";
import { chartEventTypeLabel, type ChartEvent, type ChartEventStatus } from "../../shared/chartEventTypes";

export const STATUSES: { key: ChartEventStatus; label: string; colour: string }[] = [
  { key: "planned", label: "Запланировано", colour: "#3b82f6" },
  { key: "in_progress", label: "В работе", colour: "#eab308" },
  { key: "completed", label: "Выполнено", colour: "#22c55e" },
  { key: "cancelled", label: "Отменено", colour: "#6b7280" },
];

/** The fields of a stored action, as the commands take them. */
export interface ActionFields {
  date: string;
  eventType: string;
  description: string;
  status: ChartEventStatus;
  plannedDate: string | null;
  executedDate: string | null;
  skuIds: number[];
  campaignIds: number[];
}

export const fieldsOf = (event: ChartEvent): ActionFields => ({
  date: event.date,
  eventType: event.event_type,
  description: event.description,
  status: event.status,
  plannedDate: event.planned_date,
  executedDate: event.executed_date,
  skuIds: event.sku_ids,
  campaignIds: event.campaign_ids,
});

const commandArguments = (fields: ActionFields) =>
  [fields.date, fields.eventType, fields.description, fields.status, fields.plannedDate, fields.executedDate, fields.skuIds, fields.campaignIds] as const;

export const sendUpdate = (id: number, fields: ActionFields): Promise<void> => update_chart_event(id, ...commandArguments(fields));

/** Stores a new action; the answer is its id. */
export const sendCreate = (fields: ActionFields): Promise<number> => save_chart_event(...commandArguments(fields));

/** Planned or running actions whose reminder date has come, the oldest first. */
export function dueReminders(events: ChartEvent[], today: string): ChartEvent[] {
  return events
    .filter((event) => (event.status === "planned" || event.status === "in_progress") && !!event.planned_date && event.planned_date <= today)
    .sort((a, b) => (a.planned_date! < b.planned_date! ? -1 : a.planned_date! > b.planned_date! ? 1 : 0));
}

/** A new status; completing stamps today as the execution date. */
export function withStatus(event: ChartEvent, status: ChartEventStatus, today: string): ActionFields {
  return { ...fieldsOf(event), status, executedDate: status === "completed" ? today : event.executed_date };
}

/** The reminder one day later, counted from today when it has no date. */
export function postponed(event: ChartEvent, today: string): ActionFields {
  return { ...fieldsOf(event), plannedDate: addDays(event.planned_date ?? today, 1) };
}

export function matchesFilters(event: ChartEvent, search: string, type: string, status: string): boolean {
  if (type && event.event_type !== type) return false;
  if (status && event.status !== status) return false;
  const needle = search.toLowerCase();
  if (!needle) return true;
  return (
    event.date.includes(needle) ||
    (event.planned_date ?? "").includes(needle) ||
    chartEventTypeLabel(event.event_type).toLowerCase().includes(needle) ||
    event.description.toLowerCase().includes(needle) ||
    event.sku_ids.some((sku) => String(sku).includes(needle))
  );
}

export interface EditorDraft {
  date: string;
  eventType: string;
  description: string;
  mode: "plan" | "fact";
  reminderDate: string;
  skuIds: number[];
  campaignIds: number[];
}

/** A fact is completed on its own date; a plan waits for its reminder. */
export function draftFields(draft: EditorDraft): ActionFields {
  const fact = draft.mode === "fact";
  return {
    date: draft.date,
    eventType: draft.eventType,
    description: draft.description,
    status: fact ? "completed" : "planned",
    plannedDate: fact ? null : draft.reminderDate || null,
    executedDate: fact ? draft.date : null,
    skuIds: draft.skuIds,
    campaignIds: draft.campaignIds,
  };
}
