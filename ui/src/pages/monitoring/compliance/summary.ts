// What the tab shows of the period's summary: the four cards, the empty-period notice and the
// counts of the sub-tabs.
import { formatCount, MISSING } from "../../../shared/format";
import { antifraudLevel } from "./antifraudWeeks";
import { money } from "./format";
import type { ComplianceSummary } from "./records";

export type Tone = "danger" | "warning";

export interface KpiCard {
  label: string;
  value: string;
  hint: string;
  tone?: Tone;
}

const MINUS = "\u2212";

/** The cards; without a summary every value is "—". */
export function kpiCards(summary: ComplianceSummary | null): KpiCard[] {
  const count = (value: number | undefined) => (summary ? formatCount(value) : MISSING);
  return [
    totalCard(summary),
    { label: "📐 Габариты", value: count(summary?.penalties_count), hint: "удержаний за занижение" },
    { label: "🔄 Подмены", value: count(summary?.deductions_count), hint: "неверных вложений" },
    antifraudCard(summary),
  ];
}

function totalCard(summary: ComplianceSummary | null): KpiCard {
  const card = { label: "Всего за период", hint: "штрафы + удержания + маркировка" };
  if (!summary) return { ...card, value: MISSING };
  const total = summary.total_period;
  return total > 0 ? { ...card, value: `${MINUS}${money(total)} ₽`, tone: "danger" } : { ...card, value: "0 ₽" };
}

function antifraudCard(summary: ComplianceSummary | null): KpiCard {
  const card = { label: "🚨 Антифрод" };
  const orders = `${summary?.antifraud_orders_count ?? 0} заказ(ов) под подозрением`;
  if (!summary) return { ...card, value: MISSING, hint: orders };
  const sum = summary.antifraud_total_sum;
  const value = `${money(sum)} ₽`;
  const level = antifraudLevel(sum);
  if (level === "critical") return { ...card, value, hint: "штраф 30% от суммы", tone: "danger" };
  return { ...card, value, hint: orders, tone: level === "near" ? "warning" : undefined };
}

/** No charge and no suspicious order in the period; warehouse measurements carry no charge. */
export function isEmptyPeriod(summary: ComplianceSummary | null): boolean {
  if (!summary) return false;
  return [summary.penalties_count, summary.deductions_count, summary.goods_labeling_count, summary.antifraud_orders_count].every(
    (count) => count === 0,
  );
}

export type SubTabId = "penalties" | "deductions" | "warehouse" | "labeling" | "antifraud";

export interface SubTab {
  id: SubTabId;
  icon: string;
  label: string;
  count: number;
}

export function subTabs(summary: ComplianceSummary | null): SubTab[] {
  const count = (value: number | undefined) => value ?? 0;
  return [
    { id: "penalties", icon: "📐", label: "Габариты", count: count(summary?.penalties_count) },
    { id: "deductions", icon: "🔄", label: "Удержания", count: count(summary?.deductions_count) },
    { id: "warehouse", icon: "📏", label: "Замеры", count: count(summary?.warehouse_measurements_count) },
    { id: "labeling", icon: "🏷️", label: "Маркировка", count: count(summary?.goods_labeling_count) },
    { id: "antifraud", icon: "🚨", label: "Антифрод", count: count(summary?.antifraud_orders_count) },
  ];
}
