// The finance page's period presets on the local calendar.
import { describe, expect, it } from "vitest";
import { presetPeriod } from "../../../../src/pages/finances/shared/period";
import { inZones } from "../../../support/time_zones";

describe("period presets on the local calendar", () => {
  it("the month preset at 01:00 on the 1st still gives that month", () =>
    inZones(["Asia/Tokyo", "America/New_York", "Europe/Moscow"], () => {
      const now = new Date(2025, 2, 1, 1, 0);
      expect(presetPeriod("month", now)).toEqual({ from: "2025-03-01", to: "2025-03-31", groupBy: "month", preset: "month" });
    }));

  it.each([
    ["quarter", new Date(2025, 4, 15), { from: "2025-04-01", to: "2025-06-30", groupBy: "month" }],
    ["quarter", new Date(2025, 11, 31, 23, 30), { from: "2025-10-01", to: "2025-12-31", groupBy: "month" }],
    ["year", new Date(2024, 1, 29), { from: "2024-01-01", to: "2024-12-31", groupBy: "month" }],
    ["all", new Date(2024, 1, 29), { from: "1970-01-01", to: "2100-12-31", groupBy: "year" }],
  ] as const)("%s on %s", (preset, now, expected) => expect(presetPeriod(preset, now)).toMatchObject({ ...expected, preset }));
});
