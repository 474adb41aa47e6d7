// The finance page's bucket keys: their labels and ranges.
import { describe, expect, it } from "vitest";
import { bucketLabel, bucketRange } from "../../../../src/pages/finances/shared/buckets";

describe("bucket keys", () => {
  it.each([
    ["2025", "year", "2025", { from: "2025-01-01", to: "2025-12-31" }],
    ["2025-Q1", "quarter", "2025 Q1", { from: "2025-01-01", to: "2025-03-31" }],
    ["2024-Q4", "quarter", "2024 Q4", { from: "2024-10-01", to: "2024-12-31" }],
    ["2025-03-03", "week", "03.03", { from: "2025-03-03", to: "2025-03-09" }],
    ["2024-12-30", "week", "30.12", { from: "2024-12-30", to: "2025-01-05" }],
    ["2025-03", "month", "Мар 25", { from: "2025-03-01", to: "2025-03-31" }],
    ["2024-02", "month", "Фев 24", { from: "2024-02-01", to: "2024-02-29" }],
    ["2025-13", "month", "2025-13", null],
    ["неизвестно", "month", "неизвестно", null],
  ] as const)("%s under %s reads %s", (key, groupBy, label, range) => {
    expect(bucketLabel(key, groupBy)).toBe(label);
    expect(bucketRange(key, groupBy)).toEqual(range);
  });
});
