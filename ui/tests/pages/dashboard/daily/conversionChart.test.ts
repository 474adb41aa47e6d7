// The conversions per day and their chart.
import { describe, expect, it } from "vitest";
import { conversionChartOption, conversionDays } from "../../../../src/pages/dashboard/daily/conversionChart";
import { conversionsAnswer, seriesAnswer } from "../../../oracle/answers";
import type { AnalyticsRow } from "../../../oracle/rows";
import { metricRow } from "./rows";

const row = metricRow;

type Loose = any;

describe("conversions", () => {
  const funnel = (business_date: string, metric: string, value: number, nm_id = 1, period = "selected"): AnalyticsRow => ({
    business_date,
    nm_id,
    period,
    metric,
    value,
  });
  it("divides each step by the one before, 0 on a zero divisor", () => {
    const days = conversionDays(
      conversionsAnswer([
        funnel("2025-03-02", "OpenCount", 0),
        funnel("2025-03-01", "OpenCount", 200),
        funnel("2025-03-01", "CartCount", 20),
        funnel("2025-03-01", "OrderCount", 5),
        funnel("2025-03-01", "OpenCount", 999, 1, "past"),
      ], null),
      seriesAnswer([row("2025-03-01", 1, "выкупы_шт", 4)]),
    );
    expect(days).toEqual({ dates: ["2025-03-01", "2025-03-02"], viewToCart: [10, 0], cartToOrder: [25, 0], orderToBuyout: [80, 0] });
    const option: Loose = conversionChartOption(days);
    expect(option.series.map((series: Loose) => series.name)).toEqual(["Просмотр → Корзина", "Корзина → Заказ", "Заказ → Выкуп"]);
    expect(option.tooltip.formatter([{ axisValue: "2025-03-01", marker: "", seriesName: "Корзина → Заказ", value: 25 }])).toContain("Корзина → Заказ: 25,0%");
    const tick = option.yAxis.axisLabel.formatter;
    expect([0, 2.5, 12.5, 100].map(tick)).toEqual(["0%", "2,5%", "12,5%", "100%"]);
  });
});
