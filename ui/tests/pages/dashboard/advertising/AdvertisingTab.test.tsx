// The advertising tab over the fake shell: which filters narrow which part, the diagnostics' link,
// the funnel's own select and the campaign table's sorting.
import { cleanup, fireEvent, screen, waitFor, within } from "@solidjs/testing-library";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fakeChartLibrary } from "../../../support/fake_charts";
import { answerCampaignRows } from "../../../support/fake_dashboard";
import { FakeShell } from "../../../support/fake_shell";
import { awayAndBack, emptyDashboard, localDay, openTab } from "../open_tab";
import { campaign } from "./fixtures";

vi.mock("../../../../src/shared/charts/charts", async (original) => ({
  ...(await original<object>()),
  loadCharts: async () => fakeChartLibrary,
}));

let shell: FakeShell;
beforeEach(() => {
  localStorage.clear();
  shell = new FakeShell();
  emptyDashboard(shell);
  const yesterday = localDay(-1);
  answerCampaignRows(shell, ({ dateFrom }) => {
    const current = dateFrom === yesterday;
    return [
      campaign({ date: dateFrom, advert_id: 1, nm_id: 111, nm_name: "Кроссовки", views: 1000, clicks: current ? 6 : 10, orders: current ? 120 : 100, atbs: 10, sum: 500, sum_price: 100 }),
      campaign({ date: dateFrom, advert_id: 2, nm_id: 222, nm_name: "Кеды", views: 500, clicks: 0, orders: 0, atbs: 10, sum: 900, sum_price: 0 }),
    ];
  });
});
afterEach(() => cleanup());

const funnelOrders = () => within(screen.getByLabelText("Шаги воронки")).getByText("Заказы").closest("li")!.textContent;
const columnOf = (header: string) => {
  const table = screen.getByText("Рекламные кампании").closest("section")!.querySelector("table")!;
  const index = [...table.querySelectorAll("th")].findIndex((th) => th.textContent!.startsWith(header));
  return [...table.querySelectorAll("tbody tr")].map((row) => row.children[index].textContent);
};

describe("the advertising tab", () => {
  it("shows the funnel, its deltas, the diagnostics and opens the fix post", async () => {
    await openTab(shell, "Реклама");
    expect(screen.getByText("Рекламная воронка")).toBeTruthy();
    expect(screen.getByText("Динамика рекламных метрик")).toBeTruthy();
    await waitFor(() => expect(funnelOrders()).toContain("↑ 20,0%"));
    const warning = screen.getByText(/CTR снизился на/).closest("p")!;
    expect(warning.textContent!.startsWith("⚠")).toBe(true);
    fireEvent.click(within(warning).getByRole("button", { name: "Как исправить →" }));
    await waitFor(() => expect(shell.count("plugin:opener|open_url")).toBe(1));
  });

  it("narrows KPIs by the filter bar's campaign but not the table nor the funnel, which has its own select", async () => {
    await openTab(shell, "Реклама");
    await waitFor(() => expect(columnOf("Кампания")).toEqual(["2", "1"]));
    const spendCard = () => screen.getByRole("button", { name: "Расходы (Ad Spend)" }).textContent;
    expect(spendCard()).toContain("1\u00a0400");
    fireEvent.change(screen.getByLabelText("Кампания", { selector: "select" }), { target: { value: "1" } });
    await waitFor(() => expect(spendCard()).toContain("500"));
    expect(columnOf("Кампания")).toEqual(["2", "1"]);
    expect(funnelOrders()).toContain("120");
    fireEvent.change(screen.getByLabelText("Кампания воронки"), { target: { value: "2" } });
    expect(funnelOrders()).toBe("Заказы0");
  });

  it("sorts the table by spend, then by a clicked header descending and ascending", async () => {
    await openTab(shell, "Реклама");
    await waitFor(() => expect(columnOf("Расход, ₽ ▼")).toEqual(["900 ₽", "500 ₽"]));
    const header = () => screen.getByText(/^Показы/, { selector: "th" });
    fireEvent.click(header());
    expect(header().textContent).toBe("Показы ▼");
    expect(columnOf("Показы")).toEqual(["1\u00a0000", "500"]);
    fireEvent.click(header());
    expect(header().textContent).toBe("Показы ▲");
    expect(columnOf("Показы")).toEqual(["500", "1\u00a0000"]);
  });

  it("keeps the funnel's campaign and the table's sort across a tab switch without reading again", async () => {
    await openTab(shell, "Реклама");
    await waitFor(() => expect(columnOf("Кампания")).toEqual(["2", "1"]));
    fireEvent.change(screen.getByLabelText("Кампания воронки"), { target: { value: "2" } });
    fireEvent.click(screen.getByText(/^Показы/, { selector: "th" }));
    expect(await awayAndBack(shell, "Реклама", "Ежедневный")).toEqual([]);
    expect((screen.getByLabelText("Кампания воронки") as HTMLSelectElement).value).toBe("2");
    expect(funnelOrders()).toBe("Заказы0");
    expect(screen.getByText(/^Показы/, { selector: "th" }).textContent).toBe("Показы ▼");
    expect(columnOf("Показы")).toEqual(["1\u00a0000", "500"]);
  });
});
