// Whether a section of the daily tab is open, kept in the page's storage.
import { beforeEach, describe, expect, it } from "vitest";
import { readSectionOpen, writeSectionOpen } from "../../../../src/pages/dashboard/daily/collapse";

describe("section state", () => {
  beforeEach(() => localStorage.clear());
  it.each([
    ["1", true],
    ["0", false],
    ["yes", false],
    [null, false],
  ])("stored %s opens %s", (stored, open) => {
    if (stored !== null) localStorage.setItem("dashboard_collapse_abc_xyz", stored);
    expect(readSectionOpen("abc_xyz", false)).toBe(open);
  });

  it("stores 1 and 0", () => {
    writeSectionOpen("risk_table", true);
    writeSectionOpen("plan_fact", false);
    expect([localStorage.getItem("dashboard_collapse_risk_table"), localStorage.getItem("dashboard_collapse_plan_fact")]).toEqual(["1", "0"]);
  });
});
