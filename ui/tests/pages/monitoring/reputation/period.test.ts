// The reputation tab's period.
import { describe, expect, it } from "vitest";
import { lastDays, periodBounds } from "../../../../src/pages/monitoring/reputation/period";

const MARCH = { dateFrom: "2025-03-01", dateTo: "2025-03-31" };

describe("period", () => {
  it("sends whole days", () => {
    expect(periodBounds(MARCH)).toEqual({ periodFrom: "2025-03-01T00:00:00Z", periodTo: "2025-03-31T23:59:59Z" });
  });

  it.each([
    [90, "2025-03-02T23:30:00Z", { dateFrom: "2024-12-02", dateTo: "2025-03-02" }],
    [7, "2025-03-01T00:10:00Z", { dateFrom: "2025-02-22", dateTo: "2025-03-01" }],
    [365, "2024-12-31T12:00:00Z", { dateFrom: "2024-01-01", dateTo: "2024-12-31" }],
  ])("%i days back from %s are UTC calendar dates", (days, now, period) => {
    expect(lastDays(days, new Date(now))).toEqual(period);
  });
});
