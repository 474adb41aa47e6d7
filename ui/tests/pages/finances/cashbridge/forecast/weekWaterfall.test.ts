// The week breakdown's waterfall and its figures.
import { describe, expect, it } from "vitest";
import { waterfallAmount, weekWaterfall } from "../../../../../src/pages/finances/cashbridge/forecast/weekWaterfall";
import { week } from "../fixtures";

const tenths = (share: number) => Math.round(share * 10) / 10;

/** A week that starts and ends below zero. */
const weekBelowZero = week(1, {
  opening_kopecks: -15_000_00,
  closing_kopecks: -14_999_00,
  band: "red",
  by_line: [
    { label: "Выплата", amount_kopecks: 3_000_00, expense_class: null, is_shock: false },
    { label: "Аренда", amount_kopecks: -2_999_00, expense_class: "fixed", is_shock: false },
  ],
});

describe("the week waterfall", () => {
  it("draws a dip below zero down from 0, and marks the band and shocks", () => {
    const rows = weekWaterfall(
      week(1, {
        opening_kopecks: 100,
        closing_kopecks: 50,
        band: "red",
        by_line: [
          { label: "Закупка", amount_kopecks: -300, expense_class: "fixed", is_shock: true },
          { label: "Выплата", amount_kopecks: 250, expense_class: null, is_shock: false },
        ],
      }),
    );
    // The track runs from −200 to 100: 0 stands at two thirds of it.
    expect(rows.map((r) => [r.label, r.kind, tenths(r.left), tenths(r.width)])).toEqual([
      ["Остаток на начало", "open", 66.7, 33.3],
      ["Закупка ⚡", "out", 0, 100],
      ["Выплата", "in", 0, 83.3],
      ["Остаток на конец 🔴", "total", 66.7, 16.7],
    ]);
  });

  it("draws every bar of a week below zero, the balances from 0 down", () => {
    const rows = weekWaterfall(weekBelowZero);
    expect(rows.map((r) => [r.label, tenths(r.left), tenths(r.width)])).toEqual([
      ["Остаток на начало", 0, 100],
      ["Выплата", 0, 20],
      ["Аренда", 0, 20],
      ["Остаток на конец 🔴", 0, 100],
    ]);
    expect(rows.every((r) => r.width > 0)).toBe(true);
  });

  it("keeps a week above zero on a track from 0 to its largest total", () => {
    const rows = weekWaterfall(
      week(1, {
        opening_kopecks: 400,
        closing_kopecks: 300,
        band: "green",
        by_line: [{ label: "Аренда", amount_kopecks: -100, expense_class: "fixed", is_shock: false }],
      }),
    );
    expect(rows.map((r) => [r.left, r.width])).toEqual([
      [0, 100],
      [75, 25],
      [0, 75],
    ]);
  });
});

describe("the week waterfall's figures", () => {
  it("keeps the sign of a start and an end below zero, and signs the lines", () => {
    const rows = weekWaterfall(weekBelowZero);
    expect(rows.map(waterfallAmount)).toEqual(["\u221215\u00a0000", "+3\u00a0000", "\u22122\u00a0999", "\u221214\u00a0999"]);
  });
});
