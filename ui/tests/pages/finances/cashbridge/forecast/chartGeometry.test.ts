// The balance chart's geometry.
import { describe, expect, it } from "vitest";
import { AXIS_LABEL_Y, chartGeometry } from "../../../../../src/pages/finances/cashbridge/forecast/chartGeometry";
import { forecast, week } from "../fixtures";

describe("the balance chart", () => {
  it("draws a flat forecast: top = bottom + 1, then the 8 % margin", () => {
    const flat = forecast({ opening_balance_kopecks: 0, cushion_kopecks: 0, goal_kopecks: 0, buffer_kopecks: 0, weeks: [week(1, { closing_kopecks: 0 })] });
    const g = chartGeometry(flat);
    expect(g.points.map((p) => [p.x, p.y])).toEqual([
      [60, 300],
      [780, 300],
    ]);
    expect(g.polyline).toBe("60.0,300.0 780.0,300.0");
    // The cushion sits at 0 too: the top margin is 8 % of a span of 1.
    expect(chartGeometry({ ...flat, cushion_kopecks: 1, goal_kopecks: 1 }).cushionY).toBeCloseTo(20 + (0.08 / 1.08) * 280);
  });

  it("writes a red point's value under it, or above it where it would reach the week names", () => {
    const g = chartGeometry(
      forecast({ opening_balance_kopecks: -15_000_00, buffer_kopecks: 10_000_00, weeks: [week(1, { closing_kopecks: 40_000_00, band: "red" })] }),
    );
    const [start, first] = g.points;
    expect(start.y).toBe(300);
    expect(start.labelY).toBe(291);
    expect(first.labelY).toBe(first.y + 16);
    for (const point of g.points) expect(point.labelY).toBeLessThanOrEqual(AXIS_LABEL_Y - 12);
  });

  it("keeps the buffer line inside the plot under a negative opening, and draws the goal only when set", () => {
    const g = chartGeometry(forecast({ opening_balance_kopecks: -50_000_00, buffer_kopecks: -90_000_00 }));
    expect(g.bufferY).toBe(300);
    expect(g.points[0].band).toBe("yellow");
    expect(g.goalY).toBeNull();
    expect(chartGeometry(forecast({ personal_goal_kopecks: 1, goal_kopecks: 200_000_00 })).goalY).toBeCloseTo(40.74, 1);
  });
});
