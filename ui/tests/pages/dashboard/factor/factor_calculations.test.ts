// The comparison periods of every mode and the steps of the profit bridge.
import { describe, expect, it } from "vitest";
import { comparisonPeriods, LEAP_WARNING, type ComparisonMode } from "../../../../src/pages/dashboard/factor/comparisonPeriods";
import { clickableKeys, factorSteps, factorTableRows, signedMoney } from "../../../../src/pages/dashboard/factor/factorSteps";
import { factorWaterfallOption, waterfallBars } from "../../../../src/pages/dashboard/factor/factorWaterfallChart";
import { factor, factorResult } from "./fixtures";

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

describe("the profit bridge", () => {
  it("starts and ends with the profits, draws no factor under 1 rouble, expands the commission", () => {
    const collapsed = factorSteps(factorResult, false);
    expect(collapsed.map((step) => [step.label, step.color])).toEqual([
      ["Прибыль (prev)", "#8b5cf6"],
      ["ΔВыручка", "#22c55e"],
      ["ΔКомиссия WB ▼", "#ef4444"],
      ["Прибыль (curr)", "#059669"],
    ]);
    expect(factorSteps(factorResult, true).map((step) => step.label)).toEqual([
      "Прибыль (prev)",
      "ΔВыручка",
      "ΔВознаграждение ВВ ▲",
      "ΔНДС ▲",
      "Прибыль (curr)",
    ]);
    expect(clickableKeys(factorResult, false)).toEqual(["commission"]);
    expect(clickableKeys(factorResult, true)).toHaveLength(5);
    expect(factorTableRows(factorResult, false).map((row) => row.key)).toEqual(["revenue", "commission", "storage"]);
    expect(factorTableRows(factorResult, true).filter((row) => row.component)).toHaveLength(5);
  });

  it("stacks deltas on the running total and writes signed money with U+2212", () => {
    expect(waterfallBars(factorSteps(factorResult, false)).map((bar) => [bar.base, bar.height])).toEqual([
      [0, 1000],
      [1000, 800],
      [1499.6, 300.4],
      [0, 1500],
    ]);
    expect([signedMoney(-1500), signedMoney(2500.4), signedMoney(0)]).toEqual(["\u22121\u00a0500 ₽", "+2\u00a0500 ₽", "0 ₽"]);
    expect(factorWaterfallOption([], [])).toBeNull();
  });

  it("escapes step names in the tooltip and shows the click hint of clickable steps", () => {
    const steps = factorSteps({ ...factorResult, factors: [factor("x", "<img src=x onerror=alert(1)>", 10)] }, false);
    const option = factorWaterfallOption(steps, ["x"]) as { tooltip: { formatter: (params: unknown) => string } };
    const text = option.tooltip.formatter({ dataIndex: 1 });
    expect(text).toContain("&lt;img src=x onerror=alert(1)&gt;");
    expect(text).toContain("Итого: 1\u00a0010 ₽");
    expect(text).toContain("👆 Клик — раскрыть детализацию");
  });
});
