// The product health sub-tab: trend marks, the revenue bar, the callout for the first red product,
// and the ranked table of a large seller drawn a window at a time.
import { cleanup, fireEvent, render, screen } from "@solidjs/testing-library";
import { afterEach, describe, expect, it, vi } from "vitest";
import styles from "../../../../src/pages/monitoring/reputation/ProductHealthView.module.css";
import ProductHealthView, { trendMark } from "../../../../src/pages/monitoring/reputation/ProductHealthView";

afterEach(cleanup);

const product = (nm: number, extra: Record<string, unknown> = {}) => ({
  nm_id: nm, product_name: `Товар ${nm}`, tier: "A", health: "green", revenue: 1000, revenue_share_pct: 10,
  avg_rating: 4.9, recent_avg: 4.9, trend_delta: null, unanswered: 2, return_rate_pct: 2.5, why: null, ...extra,
});

describe("product health", () => {
  it.each([
    [0.004, "→"],
    [0.006, "↗"],
    [-0.006, "↘"],
    [null, "—"],
  ])("trend %s → %s", (delta, mark) => {
    expect(trendMark(delta).mark).toBe(mark);
  });

  it("caps the revenue bar at 100 %, calls out only the first red product and opens its unanswered reviews", () => {
    const onOpenProduct = vi.fn();
    const report = {
      summary: { products_with_sales: 3, products_no_sales: 0, pareto_top_share_pct: 80, attention_count: 2, total_unanswered: 4 },
      products: [product(1, { revenue_share_pct: 130 }), product(2, { health: "red" }), product(3, { health: "red" })],
      no_sales: [],
    };
    render(() => <ProductHealthView report={report} loading={false} onOpenProduct={onOpenProduct} onOpenInsights={() => {}} />);
    const bar = document.querySelector<HTMLElement>(`.${styles.revBar}`)!;
    expect(bar.style.width).toBe("100%");
    expect(screen.getByText("130,0%")).toBeTruthy();
    expect(document.querySelectorAll(`.${styles.watchCallout}`)).toHaveLength(1);
    expect(document.querySelector(`.${styles.watchTtl}`)?.textContent).toContain("«Товар 2»");
    fireEvent.click(screen.getByText("✅ Ответить на 2 неотвеченных"));
    expect(onOpenProduct).toHaveBeenCalledWith(2, "Товар 2", true);
  });

  it("draws a window of a thousand ranked products, a click on a row opening its reviews and on its button the unanswered", () => {
    const onOpenProduct = vi.fn();
    const products = Array.from({ length: 1000 }, (_, i) => product(i + 1));
    const report = { summary: { products_with_sales: 1000, products_no_sales: 0, pareto_top_share_pct: 80, attention_count: 0, total_unanswered: 2000 }, products, no_sales: [] };
    render(() => <ProductHealthView report={report} loading={false} onOpenProduct={onOpenProduct} onOpenInsights={() => {}} />);
    const drawn = document.querySelectorAll<HTMLTableRowElement>(`tr.${styles.healthRow}`);
    expect(drawn.length).toBeGreaterThan(0);
    expect(drawn.length).toBeLessThan(100);
    expect(drawn[0].textContent).toContain("Товар 1");
    fireEvent.click(drawn[1]);
    expect(onOpenProduct).toHaveBeenLastCalledWith(2, "Товар 2");
    fireEvent.click(drawn[2].querySelector("button")!);
    expect(onOpenProduct).toHaveBeenLastCalledWith(3, "Товар 3", true);
    expect(onOpenProduct).toHaveBeenCalledTimes(2);
  });
});
