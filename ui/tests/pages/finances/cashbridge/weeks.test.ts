// The cash bridge's weeks: the current Monday, the week of a date and a stale forecast.
import { describe, expect, it } from "vitest";
import { currentMonday, isStale, weekOfDate } from "../../../../src/pages/finances/cashbridge/weeks";

describe("weeks", () => {
  it("puts a date into its week, clamped to the horizon", () => {
    expect([weekOfDate("2025-03-03", "2025-03-09", 4), weekOfDate("2025-03-03", "2025-03-10", 4)]).toEqual([1, 2]);
    expect([weekOfDate("2025-03-03", "2025-01-01", 4), weekOfDate("2025-03-03", "2026-01-01", 4)]).toEqual([1, 4]);
  });

  it("finds the current local Monday and calls an earlier anchor stale", () => {
    expect(currentMonday(new Date(2025, 2, 9, 23, 30))).toBe("2025-03-03"); // a Sunday
    expect(currentMonday(new Date(2025, 2, 3, 0, 5))).toBe("2025-03-03");
    expect(isStale("2025-02-24T00:00:00", "2025-03-03")).toBe(true);
    expect(isStale("2025-03-03", "2025-03-03")).toBe(false);
  });
});
