// What the tab shows of the period's summary: the four cards, the notice of the period (its
// all-clear, or the days not loaded) and the counts of the sub-tabs.
import { dayRuns } from "../../../shared/dates";
import { formatCount, MISSING } from "../../../shared/format";
import { countRu } from "../../../shared/plural";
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
  const orders = `${countRu(summary?.antifraud_orders_count ?? 0, "заказ", "заказа", "заказов")} под подозрением`;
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

export interface PeriodNotice {
  kind: "clear" | "unloaded";
  icon: string;
  title: string;
  hint: string;
}

const ALL_CLEAR: PeriodNotice = {
  kind: "clear",
  icon: "✅",
  title: "За период нарушений не было",
  hint: "Селлер с правильно выстроенной упаковкой и логистикой не имеет штрафов — это норма. Если данные не подгружены, нажмите «Обновить compliance» (~5-6 минут).",
};

/**
 * The notice under the cards once the summary has loaded: the days of the period whose penalties
 * and deductions were not loaded (`unloaded`, ascending), whatever the counts, since they hold only
 * what was fetched; else the all-clear for a period without a charge; else none.
 */
export function periodNotice(summary: ComplianceSummary | null, unloaded: readonly string[]): PeriodNotice | null {
  if (!summary) return null;
  if (unloaded.length > 0) {
    return {
      kind: "unloaded",
      icon: "⚠️",
      title: "Штрафы и удержания загружены не за все дни",
      hint: `Не загружены штрафы и удержания за ${dayRuns(unloaded)}: синхронизация «Дозорника» за эти дни не завершилась. Их догрузит кнопка «🔄 Синхронизировать» на странице «Синхронизация».`,
    };
  }
  return isEmptyPeriod(summary) ? ALL_CLEAR : null;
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
