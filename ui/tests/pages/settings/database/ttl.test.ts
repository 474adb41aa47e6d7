// The raw cache's retention as typed.
import { describe, expect, it } from "vitest";
import { ttlMonthsFrom } from "../../../../src/pages/settings/database/ttl";

describe("retention input", () => {
  it.each([
    ["", 0],
    ["  ", 0],
    ["0", 0],
    ["240", 240],
    [" 12 ", 12],
    ["2.5", null],
    ["241", null],
    ["-1", null],
    ["abc", null],
  ])("%j reads as %s", (text, months) => expect(ttlMonthsFrom(text)).toBe(months));
});
