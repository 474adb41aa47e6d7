// The photo addresses of a compliance record, and its charges.
import { describe, expect, it } from "vitest";
import { charge, photoUrls } from "../../../../src/pages/monitoring/compliance/format";

describe("photo addresses", () => {
  it.each([
    ["null", []],
    ['{"url":"https://a.example/1.jpg"}', []],
    ["[not json", []],
    ["", []],
    [null, []],
    ['[42, "https://a.example/1.jpg"]', ["https://a.example/1.jpg"]],
    ['["javascript:alert(1)", "data:image/png;base64,AA", "/relative.jpg", "http://a.example/2.jpg"]', ["http://a.example/2.jpg"]],
  ])("%j gives %j", (json, urls) => expect(photoUrls(json)).toEqual(urls));
});

describe("a charge", () => {
  it.each([
    [1500, "\u22121\u00a0500"],
    [0, "0"],
    [0.2, "0"],
    [null, "—"],
  ])("of %j reads %j", (value, text) => expect(charge(value)).toBe(text));
});
