// The sparkline's geometry, and the date and value under the pointer.
import { describe, expect, it } from "vitest";
import { nearestIndex, sparkDate, sparkGeometry, sparkValue } from "../../../../src/pages/dashboard/kpi/sparkline";

describe("the sparkline", () => {
  it("draws two points across the box, the minimum at the bottom and the maximum at the top", () => {
    const { points, line, area } = sparkGeometry([10, 20]);
    expect(points).toEqual([
      { x: 1.5, y: 31 },
      { x: 238.5, y: 5 },
    ]);
    expect(line).toBe("M1.5 31 L238.5 5");
    expect(area).toBe("M1.5 31 L238.5 5 L238.5 36 L1.5 36 Z");
  });

  it("uses a range of 1 for equal values", () => {
    expect(sparkGeometry([4, 4, 4]).points.map((point) => point.y)).toEqual([31, 31, 31]);
    expect(sparkGeometry([4, 5]).points.map((point) => point.y)).toEqual([31, 5]);
  });

  it.each([
    [0, 0],
    [59, 0],
    [61, 1],
    [180, 2],
    [500, 2],
    [-5, 0],
  ])("a pointer at %d is nearest to point %d of three", (x, index) => expect(nearestIndex(x, 118.5, 3)).toBe(index));

  it("reads the tooltip date and value", () => {
    expect(sparkDate("2025-03-05")).toBe("05.03");
    expect(sparkValue(12.34, "%")).toBe("12,3%");
    expect(sparkValue(12345.6, "руб")).toBe("12\u00a0346 руб");
  });
});
