// The window of a long table's rows that a scrolled box draws.
import { describe, expect, it } from "vitest";
import { rowWindow } from "../../src/shared/rowWindow";

describe("rowWindow", () => {
  it.each([
    ["the top of a long table", 5000, 0, 360, { first: 0, last: 20, padTop: 0, padBottom: 4980 * 36 }],
    ["the middle, with ten rows on either side", 5000, 1000 * 36 + 5, 360, { first: 990, last: 1020, padTop: 990 * 36, padBottom: 3980 * 36 }],
    ["the end", 5000, 4990 * 36, 360, { first: 4980, last: 5000, padTop: 4980 * 36, padBottom: 0 }],
    ["scrolled past the end", 30, 10_000, 360, { first: 30, last: 30, padTop: 30 * 36, padBottom: 0 }],
    ["a short table", 5, 0, 360, { first: 0, last: 5, padTop: 0, padBottom: 0 }],
    ["a box not laid out, as 800 pixels", 5000, 0, 0, { first: 0, last: 33, padTop: 0, padBottom: 4967 * 36 }],
    ["no rows", 0, 0, 360, { first: 0, last: 0, padTop: 0, padBottom: 0 }],
  ])("%s", (_, count, scrollTop, viewHeight, window) => {
    expect(rowWindow(count, 36, scrollTop, viewHeight)).toEqual(window);
  });
});
