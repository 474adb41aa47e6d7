// A list read a page at a time by key: each next page after the last row of the one before, back
// from where a page started, one step at a time, and only the latest list shown.
import { describe, expect, it } from "vitest";
import { createKeyedPages } from "../../src/shared/keyedPages";

// 450 rows in the list's order; a page after a key starts at the row after it.
const stored = Array.from({ length: 450 }, (_, i) => ({ id: i }));
const SIZE = 200;

function list(reads: (number | null)[], total = stored.length) {
  return {
    first: async () => (reads.push(null), { rows: stored.slice(0, SIZE), total }),
    after: async (key: number) => (reads.push(key), stored.slice(key + 1, key + 1 + SIZE)),
  };
}

describe("keyed pages", () => {
  it("walks forward by the last row of each page and back by where a page started", async () => {
    const reads: (number | null)[] = [];
    const pages = createKeyedPages(SIZE, (row: { id: number }) => row.id, () => {});
    await pages.show(list(reads));
    expect([pages.total(), pages.page(), pages.pages(), pages.rows().length]).toEqual([450, 1, 3, 200]);
    await pages.goTo(2);
    await pages.goTo(3);
    expect(pages.rows().map((row) => row.id)).toEqual(stored.slice(400).map((row) => row.id));
    await pages.goTo(2);
    expect(pages.rows()[0].id).toBe(200);
    await pages.goTo(1);
    expect([pages.page(), pages.rows()[0].id]).toEqual([1, 0]);
    expect(reads).toEqual([null, 199, 399, 199, null]);
  });

  it("steps one page at a time, within the pages there are", async () => {
    const reads: (number | null)[] = [];
    const pages = createKeyedPages(SIZE, (row: { id: number }) => row.id, () => {});
    await pages.show(list(reads));
    for (const page of [0, 3, 4]) await pages.goTo(page);
    expect([pages.page(), reads.length]).toEqual([1, 1]);
  });

  it("shows the latest list when an older one answers after it", async () => {
    const pages = createKeyedPages(SIZE, (row: { id: number }) => row.id, () => {});
    let answerOld: (value: { rows: { id: number }[]; total: number }) => void = () => {};
    const old = pages.show({ first: () => new Promise((resolve) => (answerOld = resolve)), after: async () => [] });
    await pages.show(list([], 7));
    answerOld({ rows: [], total: 450 });
    await old;
    expect(pages.total()).toBe(7);
  });

  it("keeps the page shown when the next one fails, and hands the failure on", async () => {
    const failures: unknown[] = [];
    const pages = createKeyedPages(SIZE, (row: { id: number }) => row.id, (error) => failures.push(error));
    await pages.show({ ...list([]), after: async () => Promise.reject(new Error("database is locked")) });
    await pages.goTo(2);
    expect([pages.page(), pages.rows()[0].id, pages.busy(), failures.length]).toEqual([1, 0, false, 1]);
  });
});

describe("a page read again", () => {
  it("starts where it started and takes the count its read gives", async () => {
    let left = stored.length;
    const reads: (number | null)[] = [];
    const pages = createKeyedPages(SIZE, (row: { id: number }) => row.id, () => {});
    await pages.show({
      first: async () => (reads.push(null), { rows: stored.slice(0, SIZE), total: left }),
      after: async (key: number) => (reads.push(key), { rows: stored.slice(key + 1, key + 1 + SIZE), total: left }),
    });
    await pages.goTo(2);
    left = 400;
    await pages.refresh();
    expect([pages.page(), pages.rows()[0].id, pages.total(), pages.pages()]).toEqual([2, 200, 400, 2]);
    expect(reads).toEqual([null, 199, 199]);
  });
});
