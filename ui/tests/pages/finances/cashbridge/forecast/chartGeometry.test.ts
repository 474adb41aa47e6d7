// The balance chart's geometry and the places of its lines' names.
import { describe, expect, it } from "vitest";
import { AXIS_LABEL_Y, chartGeometry } from "../../../../../src/pages/finances/cashbridge/forecast/chartGeometry";
import { LINE_LABEL_FONT, overlaps, pointBoxes, textBox } from "../../../../../src/pages/finances/cashbridge/forecast/lineLabels";
import type { ForecastResult } from "../../../../../src/pages/finances/cashbridge/types";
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

describe("the names of the lines", () => {
  const weeks = (count: number, closing: (index: number) => number) => Array.from({ length: count }, (_, i) => week(i + 1, { closing_kopecks: closing(i + 1) }));
  const boxes = (result: ForecastResult) => {
    const g = chartGeometry(result);
    return { g, names: g.lineLabels.map((label) => textBox(label.text, label.x, label.y, LINE_LABEL_FONT, "end")), others: pointBoxes(g.points, AXIS_LABEL_Y) };
  };

  it("keeps the usual places, right-aligned at 780, where nothing stands there", () => {
    const { g } = boxes(forecast({ opening_balance_kopecks: 200_000_00, weeks: weeks(3, () => 200_000_00) }));
    expect(g.lineLabels.map((label) => [label.key, label.text, label.x, Math.round(label.y - (label.key === "buffer" ? g.bufferY : g.cushionY))])).toEqual([
      ["cushion", "подушка 50к", 780, -4],
      ["buffer", "буфер 20к", 780, 12],
    ]);
  });

  it.each([
    ["a cushion and buffer of 0 under a flat 0", forecast({ opening_balance_kopecks: 0, cushion_kopecks: 0, buffer_kopecks: 0, reserve_kopecks: 0, goal_kopecks: 0, weeks: weeks(8, () => 0) })],
    ["a cushion equal to the buffer, the last week on it", forecast({ cushion_kopecks: 20_000_00, reserve_kopecks: 0, weeks: weeks(5, (i) => (i === 5 ? 20_000_00 : 90_000_00)) })],
    ["a goal just above the cushion", forecast({ personal_goal_kopecks: 1_000_00, goal_kopecks: 51_000_00, weeks: weeks(4, () => 50_500_00) })],
    ["a buffer of 0 at the bottom under 13 weeks", forecast({ buffer_kopecks: 0, cushion_kopecks: 30_000_00, weeks: weeks(13, (i) => 10_000_00 * i) })],
    ["a breach below 0", forecast({ opening_balance_kopecks: 5_000_00, weeks: weeks(6, (i) => 20_000_00 - 8_000_00 * i) })],
    ["26 weeks along the lines", forecast({ personal_goal_kopecks: 5_000_00, goal_kopecks: 55_000_00, weeks: weeks(26, (i) => [20_000_00, 50_000_00, 55_000_00][i % 3]) })],
  ])("under %s no name touches another, a point, a value or a week name", (_, result) => {
    const { names, others } = boxes(result);
    expect(names).toHaveLength(result.personal_goal_kopecks > 0 ? 3 : 2);
    names.forEach((name, i) => {
      expect(name.left).toBeGreaterThanOrEqual(60);
      expect(name.right).toBeLessThanOrEqual(780);
      for (const other of [...others, ...names.filter((_, j) => j !== i)]) expect(overlaps(name, other)).toBe(false);
    });
  });
});
