// The journal's paging and the selection of a page.
import { describe, expect, it } from "vitest";
import { pageAllSelected, pageCount, pageRows, togglePage } from "../../../../src/pages/finances/journal/paging";

describe("paging and selection", () => {
  const ids = Array.from({ length: 120 }, (_, index) => index + 1);

  it("120 rows give three pages, the last with 20", () => {
    expect(pageCount(120)).toBe(3);
    expect(pageCount(0)).toBe(1);
    expect(pageRows(ids, 3)).toHaveLength(20);
    expect(pageRows(ids, 2)[0]).toBe(51);
  });

  it("the header box of a fully selected page drops only that page's ids", () => {
    const page1 = pageRows(ids, 1);
    const selected = new Set([...page1, 51, 52, 53]);
    expect(pageAllSelected(page1, selected)).toBe(true);
    expect([...togglePage(page1, selected)]).toEqual([51, 52, 53]);
    expect(togglePage(page1, new Set([1])).size).toBe(50);
    expect(pageAllSelected([], new Set())).toBe(false);
  });
});
