// The simulator's quantities, readiness, savings badge and index change.
import { describe, expect, it } from "vitest";
import { quantityOf, readiness, savingsBadge, indexChange } from "../../../../src/pages/logistics/simulator/simulator";

const NB = "\u00a0";

describe("simulator", () => {
  it.each([
    ["20000", 10000],
    ["-5", 0],
    ["abc", 0],
    ["12", 12],
  ])("quantity %s stores %s", (typed, stored) => expect(quantityOf(typed)).toBe(stored));
  it.each([
    [0, "Заполни SKU + склад + количество"],
    [1, "Готово к расчёту: 1 симуляция"],
    [2, "Готово к расчёту: 2 симуляций"],
  ])("%s valid rows", (n, text) => expect(readiness(n)).toBe(text));
  it.each([
    [0.4, "Экономия: ≈ 0 ₽ / мес", "neutral"],
    [-1234.6, `Доп. расход: −1${NB}235 ₽ / мес`, "bad"],
    [1500, `Экономия: +1${NB}500 ₽ / мес`, "good"],
  ])("savings %s", (savings, text, tone) => expect(savingsBadge(savings)).toEqual({ text, tone }));
  it("shows no change below 0.005", () => expect(indexChange(1, 0.996)).toBeNull());
});
