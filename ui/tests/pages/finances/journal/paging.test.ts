// The journal's page count and the selection of a page.
import { describe, expect, it } from "vitest";
import { keyOf, pageAllSelected, pageCount, togglePage } from "../../../../src/pages/finances/journal/paging";
import { tx } from "../ledger_fixtures";

describe("paging and selection", () => {
  const ids = Array.from({ length: 120 }, (_, index) => index + 1);

  it("120 rows give three pages, none give one", () => {
    expect(pageCount(120)).toBe(3);
    expect(pageCount(101)).toBe(3);
    expect(pageCount(100)).toBe(2);
    expect(pageCount(0)).toBe(1);
  });

  it("a page's key is its edge row's date and id", () => {
    expect(keyOf(tx({ id: 7, date: "2025-02-03" }))).toEqual({ date: "2025-02-03", id: 7 });
  });

  it("the header box of a fully selected page drops only that page's ids", () => {
    const page1 = ids.slice(0, 50);
    const selected = new Set([...page1, 51, 52, 53]);
    expect(pageAllSelected(page1, selected)).toBe(true);
    expect([...togglePage(page1, selected)]).toEqual([51, 52, 53]);
    expect(togglePage(page1, new Set([1])).size).toBe(50);
    expect(pageAllSelected([], new Set())).toBe(false);
  });
});
