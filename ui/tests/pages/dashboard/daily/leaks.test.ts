// The profit leak detector: which figures of the period leak profit, and by how much.
import { describe, expect, it } from "vitest";
import { detectLeaks } from "../../../../src/pages/dashboard/daily/leaks";
import { productsAnswer } from "../../../oracle/answers";
import { metricRow } from "./rows";

const row = metricRow;

const valuesOf = (values: Record<string, number>) => (key: string) => values[key] ?? 0;

describe("profit leak detector", () => {
  const rows = [row("d", 1, "выкупы_руб", 6000), row("d", 1, "затраты_рекламу_руб", 600), row("d", 2, "выкупы_руб", 4000), row("d", 2, "затраты_рекламу_руб", -1200)];
  const value = valuesOf({ выкупы_руб: 10000, затраты_рекламу_руб: 1800 });
  const previous = (key: string) => ({ выкупы_руб: 10000, затраты_рекламу_руб: 500 })[key] ?? 0;
  const baselines = productsAnswer(rows).leak_baselines;

  it("weighs advertising above its median and its previous share", () => {
    const { leaks, level } = detectLeaks({ value, previous, baselines });
    expect(leaks).toHaveLength(1);
    expect(leaks[0]).toMatchObject({ amount: 1800, share: 18, previousAmount: 500, severity: "critical" });
    expect(leaks[0].impact).toBeCloseTo(1300);
    expect(level).toBe("medium");
  });

  it("uses the median alone without a comparison", () => {
    // d = 18 − 20 < 0: advertising is at the products' usual share.
    expect(detectLeaks({ value, previous: () => null, baselines }).leaks).toEqual([]);
  });

  it.each([
    ["no revenue", { выкупы_руб: 0, затраты_рекламу_руб: 500 }, 0, "low"],
    ["two critical items", { выкупы_руб: 1000, затраты_рекламу_руб: 200, налог_руб: 100 }, 2, "high"],
    ["at most three", { выкупы_руб: 1000, затраты_рекламу_руб: 200, налог_руб: 100, хранение_руб: 90, штрафы_руб: 80 }, 3, "high"],
  ])("%s", (_, values, count, level) => {
    // The preceding period had the same revenue and none of these costs.
    const previous = (key: string) => (key === "выкупы_руб" ? values.выкупы_руб : 0);
    const found = detectLeaks({ value: valuesOf(values), previous, baselines: productsAnswer([]).leak_baselines });
    expect([found.leaks.length, found.level]).toEqual([count, level]);
  });
});
