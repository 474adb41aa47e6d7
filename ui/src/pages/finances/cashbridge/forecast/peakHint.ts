// Two text rules shared by the inputs and the comparison: the hint to keep part of a peak, and one
// scenario's summary.
import { moneyKopecks } from "../moneyInput";
import type { ForecastResult } from "../types";
import { forecastStatus, type ForecastStatus } from "./status";

export function peakHint(result: ForecastResult): string | null {
  if (result.peak_weeks.length === 0 || result.first_below_cushion_week == null || result.first_below_buffer_week != null) return null;
  const surplus = Math.max(
    ...result.peak_weeks.map((index) => result.weeks.find((week) => week.week_index === index)?.surplus_over_cushion_kopecks ?? 0),
  );
  if (surplus <= 0) return null;
  const ending = result.peak_weeks.length > 1 ? "ях" : "е";
  return (
    `💡 Деньги ВБ приходят рывками: на недел${ending} ${result.peak_weeks.join(", ")} остаток выше подушки ` +
    `(жир до +${moneyKopecks(surplus)}). Отложи часть в резерв — пригодится на проседающих неделях.`
  );
}

const SUMMARY_STATUS: Record<ForecastStatus, string> = {
  breach: "🔴 разрыв",
  shortfall: "🟡 резерв тает",
  unset: "⚪ подушка не задана",
  clear: "🟢 подушка набрана",
};

export interface ScenarioSummary {
  opening: number;
  cushion: number;
  minimum: number;
  minimumBelowBuffer: boolean;
  breach: string;
  status: string;
}

export function scenarioSummary(result: ForecastResult): ScenarioSummary {
  const breachWeek = result.weeks.find((week) => week.week_index === result.first_below_buffer_week);
  return {
    opening: result.opening_balance_kopecks,
    cushion: result.cushion_kopecks,
    minimum: result.min_closing_kopecks,
    minimumBelowBuffer: result.min_closing_kopecks < result.buffer_kopecks,
    breach: result.first_below_buffer_week != null ? `нед. ${result.first_below_buffer_week} (${breachWeek?.week_label ?? ""})` : "нет",
    status: SUMMARY_STATUS[forecastStatus(result)],
  };
}
