// The per-SKU localization table with its filters.
import { cleanup, fireEvent, render, screen } from "@solidjs/testing-library";
import { afterEach, describe, expect, it } from "vitest";
import SkuLocalizationTable from "../../../../src/pages/logistics/localization/SkuLocalizationTable";
import { sku } from "../fixtures";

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
