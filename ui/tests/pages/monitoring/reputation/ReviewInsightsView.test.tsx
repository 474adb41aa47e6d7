// The insights sub-tab: size-fit shares, the photo sample, cluster plurals, the hidden size section.
import { cleanup, render, screen } from "@solidjs/testing-library";
import { afterEach, describe, expect, it } from "vitest";
import { fitLegend, photoSample } from "../../../../src/pages/monitoring/reputation/insights";
import styles from "../../../../src/pages/monitoring/reputation/ReviewInsightsView.module.css";
import ReviewInsightsView from "../../../../src/pages/monitoring/reputation/ReviewInsightsView";

afterEach(cleanup);

const sku = (with_size: number, ok: number, smaller: number, bigger: number) => ({ nm_id: 1, with_size, ok, smaller, bigger });

describe("insights", () => {
  it.each([
    [sku(10, 7, 3, 0), "70% ок · 30% мало"],
    [sku(0, 0, 0, 0), "0% ок"],
    [sku(4, 1, 1, 2), "25% ок · 25% мало · 50% велик"],
  ])("size legend %o", (row, legend) => {
    expect(fitLegend(row)).toBe(legend);
  });

  it("shows 11 of 20 photos and +9, safe addresses only", () => {
    const urls = Array.from({ length: 11 }, (_, i) => `https://x/${i}.jpg`);
    expect(photoSample(20, urls)).toEqual({ shown: urls, more: 9 });
    expect(photoSample(2, ["javascript:alert(1)", "https://x/a.jpg"]).shown).toEqual(["https://x/a.jpg"]);
  });

  it("writes cluster counts with their plural and hides the size section when unavailable", () => {
    const insights = {
      total_reviews: 40,
      attention: { clusters: [1, 12, 22].map((count) => ({ icon: "📏", label: `c${count}`, count, sample_quotes: [] })) },
      size_fit: { available: false, skus: [sku(10, 7, 3, 0)] },
      photos: { count: 20, sample_urls: Array.from({ length: 11 }, (_, i) => `https://x/${i}.jpg`) },
    };
    render(() => <ReviewInsightsView insights={insights} loading={false} />);
    expect([...document.querySelectorAll(`.${styles.clusterTag}`)].map((tag) => tag.textContent)).toEqual(["1 отзыв", "12 отзывов", "22 отзыва"]);
    expect(document.querySelector(`.${styles.sizeFlag}`)).toBeNull();
    expect(document.querySelectorAll("img[alt='фото-отзыв']")).toHaveLength(11);
    expect(screen.getByText("+9")).toBeTruthy();
  });
});
