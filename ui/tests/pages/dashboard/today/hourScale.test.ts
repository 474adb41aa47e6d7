// The hourly chart's scale.
import { describe, expect, it } from "vitest";
import { scaleLabels, scaleTop } from "../../../../src/pages/dashboard/today/hourScale";

describe("the hour scale", () => {
  it.each([
    [13, 15, [15, 8, 0]],
    [3, 4, [4, 2, 0]],
    [7, 8, [8, 4, 0]],
    [55, 60, [60, 30, 0]],
    [130, 150, [150, 75, 0]],
  ])("a largest count of %d gives %d", (largest, top, labels) => {
    expect(scaleTop(largest)).toBe(top);
    expect(scaleLabels(scaleTop(largest))).toEqual(labels);
  });
});
