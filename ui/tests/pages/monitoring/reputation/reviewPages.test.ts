// The reviews list's filter, and the count and pages it asks for.
import { beforeEach, describe, expect, it } from "vitest";
import { createReviewPages, reviewsFilter } from "../../../../src/pages/monitoring/reputation/reviewPages";
import { ok } from "../../../api/fake_transport";
import { FakeShell } from "../../../support/fake_shell";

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
  const stored = Array.from({ length: 450 }, (_, i) => ({ id: `R${449 - i}`, created_date: "2025-03-10T10:00:00Z" }));

  beforeEach(() => {
    shell = new FakeShell();
    shell.answer("count_reviews", stored.length);
    shell.transport.answer("list_reviews", (body) => {
      const { filter } = body as { filter: { limit: number; after?: { id: string } | null } };
      const start = filter.after ? stored.findIndex((row) => row.id === filter.after!.id) + 1 : 0;
      return ok(stored.slice(start, start + filter.limit));
    });
  });

  it("counts and lists with one filter, the next page after the last row's time and id", async () => {
    const pages = createReviewPages();
    await pages.run(KEYS);
    await pages.goTo(2);
    expect(shell.callsOf("count_reviews")).toEqual([{ filter: reviewsFilter(KEYS) }]);
    expect(shell.callsOf("list_reviews")).toEqual([
      { filter: reviewsFilter(KEYS) },
      { filter: { ...reviewsFilter(KEYS), after: { created_date: "2025-03-10T10:00:00Z", id: stored[199].id } } },
    ]);
    expect([pages.total(), pages.page(), pages.rows()[0].id]).toEqual([450, 2, stored[200].id]);
  });
});
