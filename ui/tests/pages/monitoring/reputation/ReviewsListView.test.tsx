// The reviews list: the count line and the pages, answered states, previews and the status
// filter's values.
import { cleanup, fireEvent, render, screen } from "@solidjs/testing-library";
import { afterEach, describe, expect, it, vi } from "vitest";
import ReviewsListView, { shownText } from "../../../../src/pages/monitoring/reputation/ReviewsListView";

afterEach(cleanup);

const row = (extra: Record<string, unknown> = {}) => ({ id: "R", nm_id: 7, rating: 5, created_date: "2025-03-01", ...extra });

function renderList(reviews: Record<string, unknown>[], total = reviews.length) {
  const onAnswered = vi.fn();
  const goTo = vi.fn(async () => {});
  const pages = {
    rows: () => reviews, total: () => total, page: () => 1, pages: () => Math.max(1, Math.ceil(total / 200)),
    loading: () => false, busy: () => false, goTo,
  };
  render(() => (
    <ReviewsListView
      pages={pages} backlog={null} rating={null} answered={false} photoOnly={false} search="" productFilter={null}
      onRating={() => {}} onAnswered={onAnswered} onPhotoOnly={() => {}} onSearch={() => {}} onClearProduct={() => {}}
      onClearBacklog={() => {}} onOpenReview={() => {}}
    />
  ));
  return { onAnswered, goTo };
}

describe("reviews list", () => {
  it.each([
    [1, 120, 120, "Показано: 120 отзывов"],
    [1, 200, 200, "Показано: 200 отзывов"],
    [1, 1, 1, "Показано: 1 отзыв"],
    [1, 200, 3100, "Показано: 1–200 из 3\u00a0100 отзывов"],
    [16, 100, 3100, "Показано: 3\u00a0001–3\u00a0100 из 3\u00a0100 отзывов"],
  ])("page %i of %i rows among %i reads %s", (page, shown, total, text) => {
    expect(shownText(page, shown, total).replace(/\u202f/g, "\u00a0")).toBe(text);
  });

  it("draws the way to the next page when the list holds more than one", () => {
    const { goTo } = renderList(Array.from({ length: 200 }, (_, i) => row({ id: `R${i}` })), 450);
    expect(screen.getByText("Страница 1 / 3")).toBeTruthy();
    fireEvent.click(screen.getByText("Вперёд »"));
    expect(goTo).toHaveBeenCalledWith(2);
    expect((screen.getByText("« Назад") as HTMLButtonElement).disabled).toBe(true);
  });

  it("draws no pages for a list of one page", () => {
    renderList(Array.from({ length: 200 }, () => row()));
    expect(screen.queryByText("Вперёд »")).toBeNull();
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
    const { onAnswered } = renderList([row()]);
    fireEvent.change(screen.getByRole("combobox"), { target: { value: "all" } });
    expect(onAnswered).toHaveBeenCalledWith(null);
  });
});
