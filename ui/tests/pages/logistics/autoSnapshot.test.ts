// The day the daily snapshot saves.
import { describe, expect, it } from "vitest";
import { snapshotDayToSave } from "../../../src/pages/logistics/autoSnapshot";
import { ilReport } from "./fixtures";

describe("the daily snapshot", () => {
  it.each([
    [{ total_orders: 0 }, false, null, null],
    [{ total_orders: 5 }, true, null, null],
    [{ total_orders: 5 }, false, "2026-12-15", null],
    [{ total_orders: 5 }, false, "2026-12-14", "2026-12-15"],
  ])("%j while syncing %s, saved %s → %s", (fields, syncing, saved, day) =>
    expect(snapshotDayToSave(ilReport({ ...fields, computed_for_date: "2026-12-15T08:00:00" }), syncing, saved)).toBe(day),
  );
});
