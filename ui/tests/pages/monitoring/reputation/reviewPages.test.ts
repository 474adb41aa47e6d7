// The reviews list's filter, and its pages: the count and the first page of a filter, each next
// page read after the last row of the one before, and only the latest read shown.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createReviewPages, reviewsFilter } from "../../../../src/pages/monitoring/reputation/reviewPages";
import { ok } from "../../../api/fake_transport";
import { FakeShell, settle } from "../../../support/fake_shell";

const MARCH = { dateFrom: "2025-03-01", dateTo: "2025-03-31" };
const KEYS = { period: MARCH, backlog: null, rating: null, answered: null, photoOnly: false, nmId: null, search: "" };

describe("reviews filter", () => {
  const march = { date_from: "2025-03-01T00:00:00Z", date_to: "2025-03-31T23:59:59Z" };
  const anyDate = { date_from: null, date_to: null };
  const none = { rating: null, is_answered: null, nm_id: null, search_text: null, rating_max: null, has_photo: null };

  it.each([
    [{}, { ...march, ...none }],
    [
      { rating: 1, answered: false, nmId: 77, search: "размер" },
      { ...march, ...none, rating: 1, is_answered: false, nm_id: 77, search_text: "размер" },
    ],
    // "Только с фото" is a condition of the list itself, over the whole period.
    [{ photoOnly: true }, { ...march, ...none, has_photo: true }],
    // A backlog counter's list: of any date, up to its rating.
    [{ backlog: { ratingMax: 3 }, answered: false }, { ...anyDate, ...none, is_answered: false, rating_max: 3 }],
    [{ backlog: { ratingMax: null }, rating: 1, answered: false }, { ...anyDate, ...none, rating: 1, is_answered: false }],
  ])("%o", (changed, expected) => {
    expect(reviewsFilter({ ...KEYS, ...changed })).toEqual({ limit: 200, ...expected });
  });
});

describe("review pages", () => {
  let shell: FakeShell;
  // 450 reviews, newest first as the native list gives them.
  const stored = Array.from({ length: 450 }, (_, i) => ({ id: `R${String(449 - i).padStart(3, "0")}`, created_date: `2025-03-${String(31 - Math.floor(i / 15)).padStart(2, "0")}T10:00:00Z` }));
  const after = (key: { created_date: string; id: string } | null | undefined) =>
    key ? stored.findIndex((row) => row.id === key.id) + 1 : 0;

  beforeEach(() => {
    shell = new FakeShell();
    shell.answer("count_reviews", stored.length);
    shell.transport.answer("list_reviews", (body) => {
      const { filter } = body as { filter: { limit: number; after?: { created_date: string; id: string } | null } };
      const start = after(filter.after);
      return ok(stored.slice(start, start + filter.limit));
    });
  });
  afterEach(() => vi.restoreAllMocks());

  it("walks forward by the last row of each page and back by where a page started", async () => {
    const pages = createReviewPages();
    await pages.run(KEYS);
    expect([pages.total(), pages.page(), pages.pages(), pages.rows().length]).toEqual([450, 1, 3, 200]);
    expect(shell.callsOf("count_reviews")[0]).toEqual({ filter: reviewsFilter(KEYS) });
    const seen = new Set(pages.rows().map((row) => row.id));
    for (const page of [2, 3]) {
      await pages.goTo(page);
      pages.rows().forEach((row) => seen.add(row.id));
    }
    expect(pages.rows().length).toBe(50);
    expect(seen.size).toBe(450);
    const afters = shell.callsOf("list_reviews").map((call) => (call as { filter: { after?: unknown } }).filter.after ?? null);
    expect(afters).toEqual([null, { created_date: stored[199].created_date, id: stored[199].id }, { created_date: stored[399].created_date, id: stored[399].id }]);
    await pages.goTo(2);
    expect(pages.rows()[0].id).toBe(stored[200].id);
    expect(pages.page()).toBe(2);
  });

  it("steps one page at a time, within the pages there are", async () => {
    const pages = createReviewPages();
    await pages.run(KEYS);
    for (const page of [0, 3, 4]) await pages.goTo(page);
    expect(pages.page()).toBe(1);
    expect(shell.count("list_reviews")).toBe(1);
  });

  it("shows the latest filter's answer when an older one comes after it", async () => {
    const pages = createReviewPages();
    const held = shell.hold("count_reviews");
    const first = pages.run(KEYS);
    await settle();
    shell.answer("count_reviews", 7);
    await pages.run({ ...KEYS, photoOnly: true });
    held.release(450);
    await first;
    expect(pages.total()).toBe(7);
  });
});
