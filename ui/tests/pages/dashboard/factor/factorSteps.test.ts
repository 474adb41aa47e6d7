// The profit bridge's steps, its clickable steps and its table rows, folded and expanded.
import { describe, expect, it } from "vitest";
import { clickableKeys, factorSteps, factorTableRows } from "../../../../src/pages/dashboard/factor/factorSteps";
import { factorResult } from "./fixtures";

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
});
