// The distribution and questions sub-tabs: bar widths, the 60-point trend, question previews.
import { cleanup, render, screen } from "@solidjs/testing-library";
import { afterEach, describe, expect, it } from "vitest";
import styles from "../../../../src/pages/monitoring/reputation/RatingViews.module.css";
import QuestionsView from "../../../../src/pages/monitoring/reputation/QuestionsView";
import RatingDistributionView, { distributionRows } from "../../../../src/pages/monitoring/reputation/RatingDistributionView";

afterEach(cleanup);

const points = (n: number) => Array.from({ length: n }, (_, i) => ({ date: `2025-01-${String((i % 28) + 1).padStart(2, "0")}`, avg_rating: 4.8, count: 1 }));

describe("distribution", () => {
  it("draws three 5★ and one 1★ as 75.0 % and 25.0 %, danger", () => {
    render(() => <RatingDistributionView summary={{ total: 4, by_rating: [1, 0, 0, 0, 3] }} trend={[]} />);
    const bars = [...document.querySelectorAll<HTMLElement>(`.${styles.distBar}`)];
    // The page writes one decimal; the DOM normalises "75.0%" to "75%".
    expect(distributionRows({ total: 4, by_rating: [1, 0, 0, 0, 3] }).map((row) => row.share)).toEqual(["75.0", "0.0", "0.0", "0.0", "25.0"]);
    expect(bars.map((bar) => bar.style.width)).toEqual(["75%", "0%", "0%", "0%", "25%"]);
    expect(bars[4].className).toContain(styles.distBarDanger);
    expect(screen.getByText("3 (75.0%)")).toBeTruthy();
  });

  it.each([
    [90, 60, "· последние 60 дней с отзывами"],
    [1, 0, "Недостаточно данных для тренда (меньше 2 дней с отзывами)."],
  ])("a trend of %i points shows %i columns", (n, columns, text) => {
    render(() => <RatingDistributionView summary={null} trend={points(n)} />);
    expect(document.querySelectorAll(`.${styles.trendBarWrap}`)).toHaveLength(columns);
    expect(screen.getByText(text)).toBeTruthy();
  });
});

describe("questions", () => {
  it("cuts the text at 100 characters and marks unanswered ones", () => {
    render(() => <QuestionsView loading={false} questions={[{ nm_id: 7, text: "в".repeat(101), answer_text: "", created_date: "2025-03-01" }]} />);
    expect(screen.getByText(`${"в".repeat(100)}…`)).toBeTruthy();
    expect(screen.getByText("⏳ не отвечен")).toBeTruthy();
    expect(screen.getByText("Открыть в WB Лич ↗").getAttribute("href")).toBe("https://seller.wildberries.ru/feedbacks-questions/questions");
  });
});
