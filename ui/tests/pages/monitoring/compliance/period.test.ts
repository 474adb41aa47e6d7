// The penalties tab's period and the arguments of its synchronisation.
import { describe, expect, it } from "vitest";
import { lastDays, syncArguments } from "../../../../src/pages/monitoring/compliance/period";
import { inZones } from "../../../support/time_zones";

describe("the period", () => {
  it("runs from 30 days back to yesterday in local calendar dates", () => {
    // 02:00 UTC on the 31st is still the 30th in New York and already the 31st in Tokyo.
    const now = new Date("2025-03-31T02:00:00Z");
    const seen: unknown[] = [];
    inZones(["America/New_York", "Asia/Tokyo"], () => seen.push(lastDays(30, now), lastDays(7, now)));
    expect(seen).toEqual([
      { dateFrom: "2025-02-28", dateTo: "2025-03-29" },
      { dateFrom: "2025-03-23", dateTo: "2025-03-29" },
      { dateFrom: "2025-03-01", dateTo: "2025-03-30" },
      { dateFrom: "2025-03-24", dateTo: "2025-03-30" },
    ]);
  });

  it("goes to the sync as the whole period from midnight UTC and as bare dates", () => {
    const cases = [
      { dateFrom: "2025-03-01", dateTo: "2025-03-30", isoTo: "2025-03-31T00:00:00Z" },
      { dateFrom: "2025-02-01", dateTo: "2025-02-28", isoTo: "2025-03-01T00:00:00Z" },
      { dateFrom: "2024-12-01", dateTo: "2024-12-31", isoTo: "2025-01-01T00:00:00Z" },
    ];
    for (const { dateFrom, dateTo, isoTo } of cases) {
      expect(syncArguments({ dateFrom, dateTo })).toEqual({
        dateFromIso: `${dateFrom}T00:00:00Z`,
        dateToIso: isoTo,
        dateFromYmd: dateFrom,
        dateToYmd: dateTo,
      });
    }
  });
});
