// What the tab shows of the period's summary: the four cards, the notice of the period (its
// all-clear, or the days not loaded), the counts of the sub-tabs and the empty texts of their tables.
import { dayRuns } from "../../../shared/dates";
import { PENALTIES_TAB_LABEL } from "../../../shared/labels";
import { formatCount, MISSING } from "../../../shared/format";
import { countRu } from "../../../shared/plural";
import { antifraudLevel } from "./antifraudWeeks";
import { money } from "./format";
import { nextDate, type Period } from "./period";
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

/** What the synchronisations say of the period's days (`get_sync_gaps`), each list within the period. */
export interface ComplianceDays {
  /** The days whose penalties and deductions a run had. */
  fetched: string[];
  /** The days whose compliance pass a run owes. */
  owed: string[];
}

/**
 * How much of the period the loaded records stand for: every day was had; or some days were not
 * (those a run still owes, and those no run fetched, such as the days of a synchronisation of
 * several days, which runs no compliance pass); or that is not known (not read yet, or the read
 * failed: `error`).
 */
export type Coverage =
  | { kind: "whole" }
  | { kind: "partial"; owed: string[]; notFetched: string[] }
  | { kind: "unknown"; error: string | null };

// A period of more days than this is taken as a mistyped one: its days are not listed.
const LONGEST_PERIOD_DAYS = 3660;

/** The days from `from` to `to`, both included, ascending; none when `to` lies before `from`. */
export function periodDays(from: string, to: string): string[] {
  const days: string[] = [];
  for (let day = from; day <= to && days.length <= LONGEST_PERIOD_DAYS; day = nextDate(day)) days.push(day);
  return days;
}

export function periodCoverage(period: Period, days: ComplianceDays | null, error: string | null): Coverage {
  if (!days) return { kind: "unknown", error };
  const fetched = new Set(days.fetched);
  const owed = new Set(days.owed);
  const missing = periodDays(period.dateFrom, period.dateTo).filter((day) => !fetched.has(day));
  if (missing.length === 0) return { kind: "whole" };
  return {
    kind: "partial",
    owed: missing.filter((day) => owed.has(day)),
    notFetched: missing.filter((day) => !owed.has(day)),
  };
}

const owedHint = (days: string[]) =>
  `Не загружены штрафы и удержания за ${dayRuns(days)}: синхронизация «Дозорника» за эти дни не завершилась. Их догрузит кнопка «🔄 Синхронизировать» на странице «Синхронизация».`;
const notFetchedHint = (days: string[]) =>
  `Штрафы и удержания за ${dayRuns(days)} не загружались: синхронизация нескольких дней их не загружает. Загрузите их синхронизацией одного дня с включённым «⚖️ ${PENALTIES_TAB_LABEL}» на странице «Синхронизация» или кнопкой «🔄 Обновить compliance».`;

/**
 * The notice under the cards once the summary has loaded. The all-clear stands only for a period
 * without a charge whose every day was had; otherwise the days not loaded are named with how to
 * load them, whatever the counts, since the records hold only what was fetched; and when the days
 * could not be read, no all-clear is given but a notice of that.
 */
export function periodNotice(summary: ComplianceSummary | null, coverage: Coverage): PeriodNotice | null {
  if (!summary) return null;
  if (coverage.kind === "partial") {
    const hints = [];
    if (coverage.owed.length > 0) hints.push(owedHint(coverage.owed));
    if (coverage.notFetched.length > 0) hints.push(notFetchedHint(coverage.notFetched));
    return { kind: "unloaded", icon: "⚠️", title: "Штрафы и удержания загружены не за все дни", hint: hints.join(" ") };
  }
  if (coverage.kind === "unknown") {
    if (coverage.error === null) return null;
    return {
      kind: "unloaded",
      icon: "⚠️",
      title: "Не удалось узнать, за какие дни загружены штрафы и удержания",
      hint: `${coverage.error}. Записи ниже — только то, что уже загружено; чтобы загрузить период, нажмите «🔄 Обновить compliance».`,
    };
  }
  return isEmptyPeriod(summary) ? ALL_CLEAR : null;
}

/** The empty text of a sub-tab's table: its own all-clear only when every day of the period was had. */
export function emptyTableText(emptyText: string, coverage: Coverage): string {
  if (coverage.kind === "whole") return emptyText;
  const bare = emptyText.replace(/^✅\s*/u, "");
  return `${bare} среди загруженных записей: загружены не все дни периода`;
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
