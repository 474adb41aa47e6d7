// The page buttons of the data page's paging.
import { describe, expect, it } from "vitest";
import { pageButtons } from "../../../src/pages/data/paging";

describe("paging and sorting rules", () => {
  it.each([
    [1, 5, [1, 2, 3, 4, 5]],
    [10, 20, [1, "...", 9, 10, 11, "...", 20]],
    [2, 20, [1, 2, 3, "...", 20]],
    [19, 20, [1, "...", 18, 19, 20]],
  ])("page %i of %i shows %j", (page, pages, buttons) => expect(pageButtons(page, pages)).toEqual(buttons));
});
