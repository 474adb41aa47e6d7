// The reviews list's filter and its photo narrowing.
import { describe, expect, it } from "vitest";
import { narrowToPhotos, reviewsFilter } from "../../../../src/pages/monitoring/reputation/loads";

const MARCH = { dateFrom: "2025-03-01", dateTo: "2025-03-31" };

describe("reviews filter", () => {
  const keys = { period: MARCH, backlog: null, rating: null, answered: null, photoOnly: false, nmId: null, search: "" };
  const march = { date_from: "2025-03-01T00:00:00Z", date_to: "2025-03-31T23:59:59Z" };
  const anyDate = { date_from: null, date_to: null };

  it.each([
    [{}, { ...march, rating: null, is_answered: null, nm_id: null, search_text: null, rating_max: null }],
    [
      { rating: 1, answered: false, nmId: 77, search: "размер" },
      { ...march, rating: 1, is_answered: false, nm_id: 77, search_text: "размер", rating_max: null },
    ],
    // A backlog counter's list: of any date, up to its rating.
    [{ backlog: { ratingMax: 3 }, answered: false }, { ...anyDate, rating: null, is_answered: false, nm_id: null, search_text: null, rating_max: 3 }],
    [{ backlog: { ratingMax: null }, rating: 1, answered: false }, { ...anyDate, rating: 1, is_answered: false, nm_id: null, search_text: null, rating_max: null }],
  ])("%o", (changed, expected) => {
    expect(reviewsFilter({ ...keys, ...changed })).toEqual({ limit: 200, ...expected });
  });

  it("narrows the 200 returned rows to the 30 with photos", () => {
    const rows = Array.from({ length: 200 }, (_, i) => ({
      photo_links_json: i < 30 ? '[{"miniSize":"https://x/1.jpg"}]' : ["", "[]", null, undefined][i % 4],
    }));
    expect(narrowToPhotos(rows, true)).toHaveLength(30);
    expect(narrowToPhotos(rows, false)).toHaveLength(200);
  });
});
