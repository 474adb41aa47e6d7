// Plan against fact: the rows per plan metric, the day bars and the colour of an achievement (the
// plans come summed under the SKU filter from the native side).
import { describe, expect, it } from "vitest";
import { achievementColour, dayBars, planFactRows, planNumber } from "../../../../src/pages/dashboard/daily/planFact";
import type { PlanDaySum } from "../../../../src/pages/dashboard/types";
import { seriesAnswer } from "../../../oracle/answers";
import { metricRow } from "./rows";

const row = metricRow;

describe("plan-fact", () => {
  const plan = (date: string, plan_metric: string, value: number): PlanDaySum => ({ date, plan_metric, value });
  const period = { from: "2025-03-01", to: "2025-03-03" };
  const orders = [row("2025-03-01", 1, "заказы_шт", 12), row("2025-03-02", 1, "заказы_шт", 8), row("2025-03-03", 1, "заказы_шт", 10)];
  const dailyOrders = ["2025-03-01", "2025-03-02", "2025-03-03"].map((date) => plan(date, "plan_orders", 10));

  it("sums plan and fact over the chart period and draws a bar per day", () => {
    const rows = planFactRows({ chartPeriod: period, plans: [...dailyOrders, plan("2025-03-04", "plan_orders", 99), plan("2025-03-01", "unknown", 5)], chartDays: seriesAnswer(orders) });
    expect(rows.map((item) => [item.label, item.fact, item.plan, item.achievement, item.unit])).toEqual([["Заказы", 30, 30, 100, "шт"]]);
    const strip = dayBars(rows[0]);
    expect(strip.lineTop).toBeCloseTo(6.67, 2);
    expect(strip.bars.map((bar) => [Math.round(bar.height * 10) / 10, bar.colour])).toEqual([
      [40, "#22c55e"],
      [26.7, "#ef4444"],
      [33.3, "#22c55e"],
    ]);
    expect(strip.bars[1].tooltip).toBe("2025-03-02: 80% (8 / 10)");
  });

  it("keeps one row per label and averages percentages", () => {
    const mixed = [plan("2025-03-01", "plan_units", 5), ...dailyOrders, plan("2025-03-01", "plan_margin_pct", 20), plan("2025-03-02", "plan_margin_pct", 20)];
    const margin = "рентабельность_чистая_(чистая, с учетом рекламы)_pct";
    const chartRows = [...orders, row("2025-03-01", 1, margin, 15), row("2025-03-02", 1, margin, 25)];
    const rows = planFactRows({ chartPeriod: { from: "2025-03-01", to: "2025-03-02" }, plans: mixed, chartDays: seriesAnswer(chartRows) });
    expect(rows.map((item) => [item.label, item.plan, item.fact])).toEqual([
      ["Заказы", 5, 20],
      ["Рентабельность", 20, 20],
    ]);
  });

  it("writes numbers short and colours the achievement", () => {
    expect([planNumber(1_200_000, "₽"), planNumber(1500, "шт"), planNumber(2000, "₽"), planNumber(999.6, "шт"), planNumber(20, "%"), planNumber(12.34, "%")]).toEqual([
      "1,2M",
      "1,5K",
      "2K",
      "1000",
      "20",
      "12,3",
    ]);
    expect([achievementColour(100), achievementColour(85), achievementColour(79)]).toEqual(["var(--color-success)", "#eab308", "var(--color-error)"]);
  });
});
