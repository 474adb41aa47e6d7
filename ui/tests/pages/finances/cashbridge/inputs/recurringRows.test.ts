// The recurring rows' cadence chips and typed days.
import { describe, expect, it } from "vitest";
import { cadenceChip, typedDay } from "../../../../../src/pages/finances/cashbridge/inputs/recurringRows";

describe("recurring rows", () => {
  it.each([
    ["31", 28],
    ["0", 1],
    ["", 1],
    ["15", 15],
  ])("a day typed as %j becomes %d", (text, day) => expect(typedDay(text)).toBe(day));

  it("reads the cadence chips", () => {
    expect(cadenceChip({ cadence: "monthly_on_day", day_of_month: 28, weeks_per_month: null })).toBe("28-е число");
    expect(cadenceChip({ cadence: "weekly", day_of_month: null, weeks_per_month: null })).toBe("÷нед");
    expect(cadenceChip({ cadence: "monthly_spread", day_of_month: null, weeks_per_month: null })).toBe("÷4,33/нед");
  });
});
