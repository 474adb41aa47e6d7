// The daily KPI panel inside the frame: its cards show the selected period's totals and follow the SKU.
import { cleanup, fireEvent, screen, waitFor } from "@solidjs/testing-library";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import DashboardPage from "../../../../src/pages/dashboard/DashboardPage";
import { localYesterday } from "../../../../src/pages/dashboard/filters";
import type { MetricRow } from "../../../oracle/rows";
import { answerDashboard } from "../../../support/fake_dashboard";
import { fakeChartLibrary } from "../../../support/fake_charts";
import { FakeShell } from "../../../support/fake_shell";
import { renderPageAt } from "../../../support/render_app";

vi.mock("../../../../src/shared/charts/charts", async (original) => ({
  ...(await original<object>()),
  loadCharts: async () => fakeChartLibrary,
}));

let shell: FakeShell;
beforeEach(() => {
  localStorage.clear();
  shell = new FakeShell();
  const yesterday = localYesterday();
  const row = (product_id: number, metric: string, value: number): MetricRow => ({
    date: yesterday,
    product_id,
    product_name: "",
    metric,
    value,
    unit: "",
    source: "",
  });
  const rows = [row(1, "выкупы_руб", 12000), row(2, "выкупы_руб", 3000), row(1, "затраты_рекламу_руб", 1500), row(2, "заказы_шт", 4)];
  answerDashboard(shell, { rows, skus: [{ nm_id: 2, name: "Кружка" }], range: { min: yesterday, max: yesterday }, comparison: null });
});
afterEach(cleanup);

const card = (title: string) => screen.getByRole("button", { name: title });
/** The main figure of a card, as drawn. */
const figure = (title: string) => card(title).querySelector("[data-tone]")?.textContent;

it("shows the period totals on the default cards and follows the SKU", async () => {
  renderPageAt("/dashboard", DashboardPage);
  fireEvent.click(screen.getByRole("tab", { name: "Ежедневный" }));
  await waitFor(() => expect(figure("Выручка")).toBe("15\u00a0000 руб"));
  expect(figure("Реклама")).toBe("1\u00a0500 руб");
  expect(figure("DRR")).toBe("10,0%");
  expect(card("Выручка").getAttribute("aria-pressed")).toBe("true");
  fireEvent.change(screen.getByLabelText("SKU"), { target: { value: "2" } });
  await waitFor(() => expect(figure("Выручка")).toBe("3\u00a0000 руб"));
  expect(card("Заказы").textContent).toContain("4 шт");
});
