// The comparison periods of every mode, and the warning of a leap day.
import { describe, expect, it } from "vitest";
import { comparisonPeriods, LEAP_WARNING, type ComparisonMode } from "../../../../src/pages/dashboard/factor/comparisonPeriods";

const NONE = { currFrom: "", currTo: "", prevFrom: "", prevTo: "" };

describe("comparisonPeriods", () => {
  it.each<[ComparisonMode, string, string, string, string, string]>([
    ["WoW", "2025-03-09", "2025-03-03", "2025-03-09", "2025-02-24", "2025-03-02"],
    ["WoW-2", "2025-03-09", "2025-03-03", "2025-03-09", "2025-02-17", "2025-02-23"],
    ["WoW", "2025-03-12", "2025-03-03", "2025-03-09", "2025-02-24", "2025-03-02"],
    ["MoM", "2025-03-12", "2025-03-01", "2025-03-12", "2025-02-01", "2025-02-12"],
    ["MoM-2", "2025-03-12", "2025-03-01", "2025-03-12", "2025-01-01", "2025-01-12"],
    ["MoM", "2025-01-31", "2025-01-01", "2025-01-31", "2024-12-01", "2024-12-31"],
    ["QoQ", "2025-05-20", "2025-04-01", "2025-05-20", "2025-01-01", "2025-02-19"],
    ["YoY", "2025-06-15", "2025-01-01", "2025-06-15", "2024-01-01", "2024-06-15"],
    ["YoY", "2024-02-29", "2024-01-01", "2024-02-28", "2023-01-01", "2023-02-28"],
  ])("%s with yesterday %s", (mode, yesterday, currFrom, currTo, prevFrom, prevTo) => {
    const periods = comparisonPeriods(mode, yesterday, NONE)!;
    expect([periods.current.from, periods.current.to, periods.previous.from, periods.previous.to]).toEqual([currFrom, currTo, prevFrom, prevTo]);
    expect(periods.warning).toBe(mode === "YoY" && yesterday === "2024-02-29" ? LEAP_WARNING : null);
  });

  it("takes the four custom dates, none while one is missing", () => {
    const dates = { currFrom: "2025-03-01", currTo: "2025-03-05", prevFrom: "2025-02-01", prevTo: "2025-02-05" };
    expect(comparisonPeriods("custom", "2025-03-09", dates)?.previous).toEqual({ from: "2025-02-01", to: "2025-02-05" });
    expect(comparisonPeriods("custom", "2025-03-09", { ...dates, prevTo: "" })).toBeNull();
  });
});
