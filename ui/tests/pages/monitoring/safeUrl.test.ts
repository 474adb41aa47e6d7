// Which addresses the monitoring page may show.
import { describe, expect, it } from "vitest";
import { safeUrl } from "../../../src/pages/monitoring/safeUrl";

describe("photo addresses", () => {
  it.each([
    ["https://a.example/x?y=1", "https://a.example/x?y=1"],
    [" JavaScript:alert(1)", null],
    ["java\tscript:alert(1)", null],
    ["vbscript:x", null],
    [42, null],
  ])("%j is shown as %j", (value, shown) => expect(safeUrl(value)).toBe(shown));
});
