// The money axis's tick labels: the decimals that tell ticks apart, thousands as "K".
import { describe, expect, it } from "vitest";
import { thousandsLabel } from "../../../src/shared/charts/thousandsLabel";

describe("thousandsLabel", () => {
  it.each([
    [0, "0"],
    [0.2, "0,2"],
    [0.1 + 0.2, "0,3"],
    [1.35, "1,35"],
    [999, "999"],
    [1000, "1K"],
    [1250, "1,25K"],
    [1500, "1,5K"],
    [-1500, "-1,5K"],
    [12_500, "12,5K"],
    [1_234_567, "1234,567K"],
  ])("%s → %s", (value, label) => expect(thousandsLabel(value)).toBe(label));
});
