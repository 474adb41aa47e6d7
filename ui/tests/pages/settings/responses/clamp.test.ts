// Reading bounded numbers and cutting texts by code points.
import { describe, expect, it } from "vitest";
import { clampInt, codePointCount, truncateText } from "../../../../src/pages/settings/responses/clamp";
import { CAP_RANGE, DELAY_RANGE } from "../../../../src/pages/settings/responses/records";

describe("clampInt", () => {
  const delay = (text: string) => clampInt(text, DELAY_RANGE.min, DELAY_RANGE.max, DELAY_RANGE.fallback);
  const cap = (text: string) => clampInt(text, CAP_RANGE.min, CAP_RANGE.max, CAP_RANGE.fallback);
  it.each([
    ["0", 1],
    ["", 1],
    ["75", 60],
    ["2.6", 3],
    ["-5", 1],
    ["abc", 10],
  ])("the delay %j reads as %i", (text, minutes) => expect(delay(text)).toBe(minutes));
  it.each([
    ["300", 200],
    ["e", 50],
    ["120", 120],
  ])("the cap %j reads as %i", (text, count) => expect(cap(text)).toBe(count));
});

describe("texts", () => {
  it.each([
    ["abcdefghijklmnopqrst", 12, "abcdefghijk…"],
    ["abcdefghijkl", 12, "abcdefghijkl"],
    ["", 12, ""],
    [null, 12, ""],
  ])("truncateText(%j, %i) = %j", (text, limit, cut) => expect(truncateText(text, limit)).toBe(cut));

  it("counts code points, not UTF-16 units", () => {
    expect(codePointCount("💚")).toBe(1);
    expect(codePointCount("Спасибо 💚")).toBe(9);
  });
});
