// The cash bridge's money and percent inputs.
import { describe, expect, it } from "vitest";
import { parseBps, parseRoubles, percentOfBps, shortKopecks } from "../../../../src/pages/finances/cashbridge/moneyInput";

describe("money and percent inputs", () => {
  it.each([
    ["12 345,67", 1_234_567],
    ["12\u00a0345", 1_234_500],
    ["-500", -50_000],
    ["\u2212500", -50_000],
    ["0.5", 50],
    ["", 0],
    ["abc", 0],
  ])("%j roubles → %d kopecks", (text, kopecks) => expect(parseRoubles(text)).toBe(kopecks));

  it.each([
    ["2,5", 250],
    ["1.234", 123],
    ["-3", 0],
    ["", 0],
  ])("%j %% → %d basis points", (text, bps) => expect(parseBps(text)).toBe(bps));

  it("shows basis points as a percentage and short amounts in thousands", () => {
    expect(percentOfBps(250)).toBe("2.5");
    expect([shortKopecks(123_456_00), shortKopecks(-2_600_00), shortKopecks(999_00)]).toEqual(["123к", "-3к", "999"]);
  });
});
