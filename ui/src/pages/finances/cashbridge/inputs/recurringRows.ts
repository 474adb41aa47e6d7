// Recurring outflows: their class groups, chips, and the rows saved for a candidate or a manual entry.
import type { Cadence, CashBridgeRecurringRow, ExpenseClass, RecurringCandidate } from "../types";
import { formatUpToDecimals } from "../../../../shared/format";

export const EXPENSE_CLASSES: { key: ExpenseClass; title: string; tag: string; form: string }[] = [
  { key: "fixed", title: "Фиксированные", tag: "точная сумма + дата", form: "Фиксированный" },
  { key: "floating_mandatory", title: "Плавающие-обязательные", tag: "плановая строка, НЕ резерв", form: "Плавающий-обязательный" },
  { key: "discretionary", title: "Управляемые", tag: "кандидат на урезание", form: "Управляемый" },
];

/** The group a row shows in; an empty or unknown class is floating-mandatory. */
export const groupOf = (row: CashBridgeRecurringRow): ExpenseClass =>
  EXPENSE_CLASSES.some((c) => c.key === row.expense_class) ? (row.expense_class as ExpenseClass) : "floating_mandatory";

export function cadenceChip(row: Pick<CashBridgeRecurringRow, "cadence" | "day_of_month" | "weeks_per_month">): string {
  if (row.cadence === "weekly") return "÷нед";
  if (row.cadence === "monthly_on_day") return `${row.day_of_month ?? "?"}-е число`;
  return `÷${formatUpToDecimals(row.weeks_per_month ?? 4.33, 2)}/нед`;
}

/** A typed day of month: a whole number clamped to 1 … 28; empty or unreadable is 1. */
export function typedDay(text: string): number {
  const value = Number.parseInt(text, 10);
  return Number.isFinite(value) ? Math.min(Math.max(value, 1), 28) : 1;
}

const NEW_ROW = { id: 0, seller_id: 0, active: true, created_at: "" };

export function rowOfCandidate(candidate: RecurringCandidate): CashBridgeRecurringRow {
  const kind = candidate.cadence.kind;
  const cadence: Cadence = kind === "weekly" || kind === "monthly_on_day" ? kind : "monthly_spread";
  return {
    ...NEW_ROW,
    label: candidate.label,
    counterparty: candidate.counterparty,
    category: candidate.category,
    amount_kopecks: Math.abs(candidate.amount_kopecks),
    cadence,
    day_of_month: cadence === "monthly_on_day" ? (candidate.cadence.day_of_month ?? null) : null,
    weeks_per_month: cadence === "monthly_spread" ? (candidate.cadence.weeks_per_month ?? null) : null,
    expense_class: candidate.expense_class,
    source: "detected",
    confidence: candidate.confidence,
  };
}

export interface ManualForm {
  name: string;
  amount: number;
  expenseClass: ExpenseClass;
  cadence: Cadence;
  day: number;
}

export const EMPTY_FORM: ManualForm = { name: "", amount: 0, expenseClass: "floating_mandatory", cadence: "monthly_spread", day: 20 };

export function rowOfForm(form: ManualForm): CashBridgeRecurringRow {
  return {
    ...NEW_ROW,
    label: form.name.trim(),
    counterparty: null,
    category: null,
    amount_kopecks: form.amount,
    cadence: form.cadence,
    day_of_month: form.cadence === "monthly_on_day" ? form.day : null,
    weeks_per_month: form.cadence === "monthly_spread" ? 4.33 : null,
    expense_class: form.expenseClass,
    source: "manual",
    confidence: null,
  };
}
