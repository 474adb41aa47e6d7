// The photo addresses of a compliance record.
import { describe, expect, it } from "vitest";
import { photoUrls } from "../../../../src/pages/monitoring/compliance/format";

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
