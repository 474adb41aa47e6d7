// The pages a number of rows makes, a page's rows and its place among them.
import { describe, expect, it } from "vitest";
import { pagesOf, placeOfPage, rowsOfPage } from "../../src/shared/paging";

describe("paging", () => {
  it.each([
    [0, 1],
    [50, 1],
    [51, 2],
    [1693, 34],
  ])("%i rows make %i pages of 50", (rows, pages) => expect(pagesOf(rows, 50)).toBe(pages));

  it("cuts a page out of the rows a list holds whole", () => {
    const rows = Array.from({ length: 120 }, (_, i) => i);
    expect(rowsOfPage(rows, 3, 50)).toEqual(rows.slice(100));
    expect(rowsOfPage(rows, 4, 50)).toEqual([]);
  });

  it("names the rows of a page from the list's start, grouped", () => {
    expect(placeOfPage(1, 200, 200)).toBe("1–200");
    expect(placeOfPage(6, 200, 95).replace(/\s/g, " ")).toBe("1 001–1 095");
  });
});
