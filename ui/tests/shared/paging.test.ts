// The pages a number of rows makes and a page's place among them.
import { describe, expect, it } from "vitest";
import { pagesOf, placeOfPage } from "../../src/shared/paging";

describe("paging", () => {
  it.each([
    [0, 1],
    [50, 1],
    [51, 2],
    [1693, 34],
  ])("%i rows make %i pages of 50", (rows, pages) => expect(pagesOf(rows, 50)).toBe(pages));

  it("names the rows of a page from the list's start, grouped", () => {
    expect(placeOfPage(1, 200, 200)).toBe("1–200");
    expect(placeOfPage(6, 200, 95).replace(/\s/g, " ")).toBe("1 001–1 095");
  });
});
