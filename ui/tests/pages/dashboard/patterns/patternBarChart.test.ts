// The hour and weekday bar charts' options.
import { describe, expect, it } from "vitest";
import { hourPattern, patternBarOption, weekdayPattern } from "../../../../src/pages/dashboard/patterns/patternBarChart";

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
});
