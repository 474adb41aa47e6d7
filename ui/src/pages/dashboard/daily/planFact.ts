// Plan against fact over the chart period: one row per plan label with its totals (averages for
// percentages), the achievement, and the day bars of its strip.
import { dateSpan } from "../../../shared/dates";
import type { DaySeries, Period, PlanDaySum } from "../types";

const PLAN_METRICS: Record<string, { fact: string; label: string; unit: string }> = {
  plan_units: { fact: "заказы_шт", label: "Заказы", unit: "шт" },
  plan_revenue: { fact: "выкупы_руб", label: "Выручка", unit: "₽" },
  plan_profit: { fact: "чистая_прибыль_руб", label: "Прибыль", unit: "₽" },
  plan_orders: { fact: "заказы_шт", label: "Заказы", unit: "шт" },
  plan_buyouts: { fact: "выкупы_шт", label: "Выкупы", unit: "шт" },
  plan_ad_spend: { fact: "затраты_рекламу_руб", label: "Расходы рекл.", unit: "₽" },
  plan_margin_pct: { fact: "рентабельность_чистая_(чистая, с учетом рекламы)_pct", label: "Рентабельность", unit: "%" },
};

export interface PlanDay {
  date: string;
  plan: number;
  fact: number;
  met: boolean;
}

export interface PlanFactRow {
  label: string;
  unit: string;
  /** Totals, or daily averages for a percentage. */
  fact: number;
  plan: number;
  achievement: number;
  days: PlanDay[];
}

export interface PlanFactInputs {
  chartPeriod: Period;
  /** The chart period's plans under the SKU filter. */
  plans: PlanDaySum[];
  /** The chart period's metrics under the SKU filter. */
  chartDays: DaySeries;
}

// Up to one decimal, with the Russian decimal comma and without a trailing ",0".
const UP_TO_ONE_DECIMAL = new Intl.NumberFormat("ru-RU", { maximumFractionDigits: 1, useGrouping: false });

/** "1,2M", "1,5K", "2K", a percentage with up to one decimal, else the rounded whole number. */
export function planNumber(value: number, unit: string): string {
  if (unit === "%") return UP_TO_ONE_DECIMAL.format(value);
  if (Math.abs(value) >= 1_000_000) return `${UP_TO_ONE_DECIMAL.format(value / 1_000_000)}M`;
  if (Math.abs(value) >= 1000) return `${UP_TO_ONE_DECIMAL.format(value / 1000)}K`;
  return String(Math.round(value));
}

export function planFactRows(inputs: PlanFactInputs): PlanFactRow[] {
  const days = dateSpan(inputs.chartPeriod.from, inputs.chartPeriod.to);
  const inPeriod = new Set(days);
  const plansByMetric = new Map<string, Map<string, number>>();
  for (const plan of inputs.plans) {
    if (!PLAN_METRICS[plan.plan_metric] || !inPeriod.has(plan.date)) continue;
    const byDate = plansByMetric.get(plan.plan_metric) ?? new Map<string, number>();
    byDate.set(plan.date, (byDate.get(plan.date) ?? 0) + plan.value);
    plansByMetric.set(plan.plan_metric, byDate);
  }
  const facts = new Map<string, number>();
  for (const [metric, values] of Object.entries(inputs.chartDays.sums)) {
    inputs.chartDays.dates.forEach((date, index) => facts.set(`${metric}\u0000${date}`, values[index]));
  }

  const rows: PlanFactRow[] = [];
  for (const [metric, planByDate] of plansByMetric) {
    const spec = PLAN_METRICS[metric];
    if (rows.some((row) => row.label === spec.label)) continue;
    const planDays = days.map((date) => {
      const plan = planByDate.get(date) ?? 0;
      const fact = facts.get(`${spec.fact}\u0000${date}`) ?? 0;
      return { date, plan, fact, met: fact >= plan };
    });
    const divisor = spec.unit === "%" ? days.length : 1;
    const fact = planDays.reduce((sum, day) => sum + day.fact, 0) / divisor;
    const plan = planDays.reduce((sum, day) => sum + day.plan, 0) / divisor;
    rows.push({ label: spec.label, unit: spec.unit, fact, plan, achievement: plan === 0 ? 0 : (fact / plan) * 100, days: planDays });
  }
  return rows;
}

export const achievementColour = (achievement: number): string =>
  achievement >= 100 ? "var(--color-success)" : achievement >= 80 ? "#eab308" : "var(--color-error)";

export const STRIP_HEIGHT = 40;

export interface DayBar {
  height: number;
  colour: string;
  tooltip: string;
}

/** The strip of a row: each day's bar against the scale, and where the 100 % line sits from the top. */
export function dayBars(row: PlanFactRow): { bars: DayBar[]; lineTop: number } {
  const shares = row.days.map((day) => (day.plan === 0 ? 0 : (day.fact / day.plan) * 100));
  const scale = Math.max(110, ...shares);
  return {
    lineTop: STRIP_HEIGHT * (1 - 100 / scale),
    bars: row.days.map((day, index) => ({
      height: Math.max((shares[index] / scale) * STRIP_HEIGHT, 2),
      colour: day.met ? "#22c55e" : "#ef4444",
      tooltip: `${day.date}: ${Math.round(shares[index])}% (${planNumber(day.fact, row.unit)} / ${planNumber(day.plan, row.unit)})`,
    })),
  };
}

/** The width of each of `count` bars in `width` px with 1 px gaps, at least 2. */
export const dayBarWidth = (width: number, count: number): number => Math.max((width - (count - 1)) / count, 2);
