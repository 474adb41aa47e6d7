// The patterns tab's presets, breadcrumb levels and chart options.
import { describe, expect, it } from "vitest";
import { geoTitle, levelOf, parentOf } from "../../../../src/pages/dashboard/patterns/breadcrumb";
import { geoBarOption, geoChartHeight } from "../../../../src/pages/dashboard/patterns/geoBarChart";
import { hourPattern, patternBarOption, weekdayPattern } from "../../../../src/pages/dashboard/patterns/patternBarChart";
import { patternRange, type PatternPreset } from "../../../../src/pages/dashboard/patterns/presets";

describe("the pattern presets", () => {
  it.each<[PatternPreset, string, string | null]>([
    ["7d", "2025-03-10", "2025-03-04"],
    ["30d", "2025-03-10", "2025-02-09"],
    ["3m", "2025-05-31", "2025-03-03"],
    ["3m", "2025-05-15", "2025-02-15"],
    ["custom", "2025-03-10", null],
  ])("%s with yesterday %s starts on %s", (preset, yesterday, from) => {
    expect(patternRange(preset, yesterday)?.from ?? null).toBe(from);
  });
});

describe("the breadcrumb", () => {
  it.each([
    [[], "country", null, "Топ регионов по выручке (страна)"],
    [["Россия"], "district", "Россия", "Топ округов: Россия"],
    [["Россия", "ЦФО"], "region", "ЦФО", "Топ областей: ЦФО"],
  ])("%j is the %s level", (crumbs, level, parent, title) => {
    expect([levelOf(crumbs), parentOf(crumbs), geoTitle(crumbs)]).toEqual([level, parent, title]);
  });
});

describe("the chart options", () => {
  it("draws every hour, rotates more than 12 labels and names weekdays from Monday", () => {
    const hours = hourPattern([{ hour: 9, orders_count: 3, revenue: 900 }]);
    expect(hours.labels[9]).toBe("09:00");
    expect(hours.counts.filter((count) => count === 0)).toHaveLength(23);
    const option = patternBarOption(hours) as { grid: { bottom: number }; xAxis: { axisLabel: { rotate?: number } } };
    expect([option.grid.bottom, option.xAxis.axisLabel.rotate]).toEqual([60, 45]);
    const week = weekdayPattern(Array.from({ length: 7 }, () => ({ orders_count: 1, revenue: 1 })));
    expect(week.labels).toEqual(["Пн", "Вт", "Ср", "Чт", "Пт", "Сб", "Вс"]);
    expect((patternBarOption(week) as { grid: { bottom: number } }).grid.bottom).toBe(40);
    expect(patternBarOption({ labels: [], counts: [], revenues: [] })).toBeNull();
  });

  it("escapes names in tooltips and marks clickable bars", () => {
    const entry = { name: "<img src=x onerror=alert(1)>", orders_count: 1234, revenue: 1_500_000, share_pct: 42.25 };
    const option = geoBarOption([entry], "revenue", true) as unknown as {
      tooltip: { formatter: (p: unknown) => string };
      xAxis: { axisLabel: { formatter: (v: number) => string } };
      yAxis: { axisLabel: { formatter: (v: string) => string } };
    };
    const tooltip = option.tooltip.formatter({ dataIndex: 0 });
    expect(tooltip).toContain("<b>&lt;img src=x onerror=alert(1)&gt;</b>");
    expect(tooltip).not.toContain("<img");
    expect(tooltip).toContain("👆 Клик — раскрыть");
    expect(tooltip).toContain("Доля: 42.3%");
    expect([option.xAxis.axisLabel.formatter(1_500_000), option.xAxis.axisLabel.formatter(2500), option.yAxis.axisLabel.formatter("ЦФО")]).toEqual(["1.5M", "3K", "ЦФО ▸"]);
    expect([geoChartHeight(3), geoChartHeight(10)]).toEqual([220, 320]);
  });
});
