// The four KPI cards of the page header, computed from the reports.
import { formatDecimal, formatPercent } from "../../shared/format";
import { countRu } from "../../shared/plural";
import { formatIndex, formatQuantity, formatRubSigned } from "./format";
import type { HistoryRow, LocalizationReport, MoneyReport } from "./types";

export type Tone = "good" | "bad" | null;

export interface KpiCard {
  title: string;
  value: string;
  tone: Tone;
  secondary: string;
  secondaryTone?: Tone;
}

/** The change against the latest snapshot of another day. */
export function indexDelta(report: LocalizationReport, history: HistoryRow[]): { text: string; tone: Tone } {
  const previous = history.find((row) => row.computed_for_date !== report.computed_for_date);
  if (!previous) return { text: "нет предыдущего снапшота", tone: null };
  const delta = report.localization_index - previous.localization_index;
  if (Math.abs(delta) < 0.005) return { text: "без изменений", tone: null };
  const better = delta < 0;
  return {
    text: `${better ? "▼" : "▲"} ${formatDecimal(Math.abs(delta), 2)} ${better ? "— улучшилась" : "— больше трансферов"}`,
    tone: better ? "good" : "bad",
  };
}

/** The money report as the overspend card knows it: loaded on the overspend tab only, and kept
 * for its period when another tab is shown. */
export interface MoneyState {
  report: MoneyReport | null;
  onItsTab: boolean;
  loading: boolean;
  error: string | null;
}

const OVERSPEND_TITLE = "Перерасход ₽ за период";

/** The overspend card: the figure, or what stands in its place — never a load that is not running. */
export function overspendCard(money: MoneyState): KpiCard {
  const report = money.report;
  if (report) {
    return {
      title: OVERSPEND_TITLE,
      value: formatRubSigned(report.overspend),
      tone: report.overspend < -50 ? "good" : report.overspend > 50 ? "bad" : null,
      secondary: `${countRu(report.deliveries_classified, "доставка", "доставки", "доставок")} · ${
        report.baseline_source.kind === "zonal_fallback" ? "оценка (зональная база)" : "оценка эмпирическая"
      }`,
    };
  }
  const secondary = !money.onItsTab
    ? "считается на вкладке «Перерасход»"
    : money.loading
      ? "загрузка…"
      : money.error
        ? "не удалось загрузить"
        : "нет данных";
  return { title: OVERSPEND_TITLE, value: "—", tone: null, secondary };
}

export function kpiCards(report: LocalizationReport, history: HistoryRow[], money: MoneyState): KpiCard[] {
  const il = report.localization_index;
  const delta = indexDelta(report, history);
  const share = report.local_share_pct;
  return [
    {
      title: "Индекс локализации (ИЛ)",
      value: formatIndex(il),
      tone: il < 0.99 ? "good" : il > 1.01 ? "bad" : null,
      secondary: delta.text,
      secondaryTone: delta.tone,
    },
    {
      title: "Индекс распределения (ИРП)",
      value: formatIndex(report.distribution_index_pct),
      tone: report.distribution_index_pct <= 0.5 ? "good" : null,
      secondary: "штраф к распределению — ниже лучше",
    },
    {
      title: "Доля локализации",
      value: formatPercent(share),
      tone: share >= 60 ? "good" : share < 40 ? "bad" : null,
      secondary: `${formatQuantity(report.local_orders)} из ${formatQuantity(report.total_orders)} локальных`,
    },
    overspendCard(money),
  ];
}
