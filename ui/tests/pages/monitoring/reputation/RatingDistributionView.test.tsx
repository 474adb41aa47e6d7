// The distribution sub-tab: bar widths and the 60-point trend.
import { cleanup, render, screen } from "@solidjs/testing-library";
import { afterEach, describe, expect, it } from "vitest";
import styles from "../../../../src/pages/monitoring/reputation/RatingViews.module.css";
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
    expect(screen.getByText("3 (75,0%)")).toBeTruthy();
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
