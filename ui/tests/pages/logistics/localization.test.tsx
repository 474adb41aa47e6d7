// The folded analysis of the overspend tab: per-SKU localization with its filters and the index
// history chart; and route names that stay text in the heat map.
import { cleanup, fireEvent, render, screen } from "@solidjs/testing-library";
import { afterEach, describe, expect, it } from "vitest";
import LocalizationHistoryChart from "../../../src/pages/logistics/localization/LocalizationHistoryChart";
import SkuLocalizationTable from "../../../src/pages/logistics/localization/SkuLocalizationTable";
import { buildCells } from "../../../src/pages/logistics/overspend/heatmap";
import RouteHeatmap from "../../../src/pages/logistics/overspend/RouteHeatmap";
import { sku } from "./fixtures";

afterEach(cleanup);

describe("SKU localization", () => {
  it("counts each filter and tells an empty one", () => {
    render(() => <SkuLocalizationTable rows={[sku(1, "Футболка", 10, 30), sku(2, "Шорты", 10, 90), sku(3, "Кепка", 10, 45)]} />);
    expect(screen.getByText("Все (3)")).toBeTruthy();
    fireEvent.click(screen.getByText("Низкая локализация <50% (2)"));
    expect(screen.getAllByRole("row")).toHaveLength(3);
    cleanup();
    render(() => <SkuLocalizationTable rows={[sku(1, "Футболка", 10, 60)]} />);
    fireEvent.click(screen.getByText("Высокая ≥80% (0)"));
    expect(screen.getByText("Под фильтр SKU нет.")).toBeTruthy();
  });
});

describe("index history chart", () => {
  const day = (date: string) => ({ computed_for_date: date, localization_index: 1.02, distribution_index: 0.6 });
  it("asks for a second day with one snapshot", () => {
    render(() => <LocalizationHistoryChart rows={[day("2026-12-15")]} />);
    expect(screen.getByText("Для графика нужно ≥ 2 снапшотов разных дней. Сейчас: 1.")).toBeTruthy();
    expect(screen.queryByRole("img")).toBeNull();
  });
  it("draws two points of one day but counts one day", () => {
    render(() => <LocalizationHistoryChart rows={[day("2026-12-15T10:00"), day("2026-12-15T08:00")]} />);
    expect(screen.getByRole("img").querySelectorAll("circle")).toHaveLength(4);
    expect(screen.getByText(/Копим данные/).textContent).toContain("1 из 14 дней");
  });
});

describe("heat map names", () => {
  it("keeps a district name with markup as text", () => {
    const name = '<img src=x onerror="alert(1)">';
    const cells = buildCells([{ warehouse_fo: name, destination_fo: "ЦФО", orders: 3, is_local: false }], []);
    const { container } = render(() => <RouteHeatmap cells={cells} metric="orders" onMetric={() => {}} loading={false} onRoute={() => {}} />);
    expect(container.querySelector("img")).toBeNull();
    expect(screen.getAllByText(name).length).toBeGreaterThan(0);
  });
});
