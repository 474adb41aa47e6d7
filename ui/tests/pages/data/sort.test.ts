// The data page's sorting: the keys a header click sets and their marks.
import { describe, expect, it } from "vitest";
import { clickHeader, sortMark } from "../../../src/pages/data/sort";

describe("paging and sorting rules", () => {
  it("flips the only key, replaces it on a plain click and appends on Shift", () => {
    const byValue = clickHeader([{ column: "date", direction: "desc" }], "value", false);
    expect(byValue).toEqual([{ column: "value", direction: "asc" }]);
    expect(clickHeader(byValue, "value", false)).toEqual([{ column: "value", direction: "desc" }]);
    const both = clickHeader(byValue, "date", true);
    expect([sortMark(both, "value"), sortMark(both, "date")]).toEqual([" ▲1", " ▲2"]);
    expect(clickHeader(both, "date", true)[1].direction).toBe("desc");
    expect(clickHeader(both, "date", false)).toEqual([{ column: "date", direction: "asc" }]);
  });
});
