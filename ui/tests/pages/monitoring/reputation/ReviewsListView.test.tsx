// The reviews list: the limit hint, answered states, previews and the status filter's values.
import { cleanup, fireEvent, render, screen } from "@solidjs/testing-library";
import { afterEach, describe, expect, it, vi } from "vitest";
import ReviewsListView from "../../../../src/pages/monitoring/reputation/ReviewsListView";

afterEach(cleanup);

const row = (extra: Record<string, unknown> = {}) => ({ id: "R", nm_id: 7, rating: 5, created_date: "2025-03-01", ...extra });

function renderList(reviews: Record<string, unknown>[]) {
  const onAnswered = vi.fn();
  render(() => (
    <ReviewsListView
      reviews={reviews} loading={false} backlog={null} rating={null} answered={false} photoOnly={false} search="" productFilter={null}
      onRating={() => {}} onAnswered={onAnswered} onPhotoOnly={() => {}} onSearch={() => {}} onClearProduct={() => {}}
      onClearBacklog={() => {}} onOpenReview={() => {}}
    />
  ));
  return onAnswered;
}

describe("reviews list", () => {
  it.each([
    [200, true],
    [199, false],
  ])("%i rows show the limit hint: %s", (n, hint) => {
    renderList(Array.from({ length: n }, () => row()));
    expect(!!screen.queryByText(/достигнут лимит 200/)).toBe(hint);
  });

  it.each([
    ["none", "✗ не отвечен"],
    ["", "✗ не отвечен"],
    ["reviewRequired", "✓ отвечен"],
  ])("answer_state %j reads %s", (state, text) => {
    renderList([row({ answer_state: state })]);
    expect(screen.getByText(text)).toBeTruthy();
  });

  it("shows a review without a valuation with no stars and no colour", () => {
    renderList([row({ rating: 0, text: "без оценки" })]);
    const cells = screen.getByText("без оценки").closest("tr")!.querySelectorAll("td");
    const stars = Array.from(cells).find((cell) => cell.className.includes("starRating"))!;
    expect(stars.textContent).toBe("");
    expect(stars.className).not.toMatch(/ratingDanger|ratingWarn|ratingOk/);
  });

  it.each([
    [{ pros: "удобно" }, "удобно"],
    [{ photo_links_json: '[{"miniSize":"https://x/m.jpg"}]' }, "📷 фото"],
    [{ text: "д".repeat(81) }, `${"д".repeat(80)}…`],
  ])("previews %o as %s", (extra, text) => {
    renderList([row(extra)]);
    expect(screen.getByText(text)).toBeTruthy();
  });

  it("sends none for «Все», not false", () => {
    const onAnswered = renderList([row()]);
    fireEvent.change(screen.getByRole("combobox"), { target: { value: "all" } });
    expect(onAnswered).toHaveBeenCalledWith(null);
  });
});
