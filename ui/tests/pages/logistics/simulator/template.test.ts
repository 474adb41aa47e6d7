// The simulator template's file name.
import { describe, expect, it } from "vitest";
import { templateFilename } from "../../../../src/pages/logistics/simulator/template";

describe("simulator", () => {
  it("names the template by the local day, west of UTC after its midnight too", () =>
    expect(templateFilename(new Date("2026-12-16T02:00:00Z"))).toBe("simulator-supply-2026-12-15.xlsx"));
});
