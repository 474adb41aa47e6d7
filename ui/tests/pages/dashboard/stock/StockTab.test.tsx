// The stock tab over the fake shell: no data, the planning table (a thousand products' drawn a
// window at a time), the views and the live refresh.
import { cleanup, fireEvent, screen, waitFor, within } from "@solidjs/testing-library";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { refreshErrorText } from "../../../../src/pages/dashboard/stock/distribution";
import { ROW_ESTIMATE } from "../../../../src/shared/WindowedTable";
import { WINDOWED_TABLE_HEIGHT } from "../../../setup/windowed_tables";
import { FakeShell, settle } from "../../../support/fake_shell";
import { awayAndBack, emptyDashboard, openTab } from "../open_tab";
import { answerStockCells, report, stockRow } from "./fixtures";

let shell: FakeShell;

beforeEach(() => {
  shell = new FakeShell();
  emptyDashboard(shell);
  shell.answer("get_warehouse_stock_distribution", report(3));
  answerStockCells(shell);
  shell.answer("get_stocks_products", [stockRow(), stockRow({ nm_id: 222, product_name: "Кеды", orders_per_day: 0, days_till_order: 0 })]);
});
afterEach(() => cleanup());

describe("the stock tab", () => {
  it("says only that there is no stock without current rows", async () => {
    shell.answer("get_stocks_products", []);
    await openTab(shell, "Склад");
    expect(screen.getByText("Нет данных об остатках. Выполните синхронизацию на странице «Синхронизация».")).toBeTruthy();
    expect(screen.queryByRole("table")).toBeNull();
    expect(screen.queryByText("Товаров на складе")).toBeNull();
  });

  it("shows the cards and the planning table, and expands a product into its warehouses and sizes", async () => {
    await openTab(shell, "Склад");
    expect(screen.getByRole("group", { name: "Складов задействовано: 3 из 60" })).toBeTruthy();
    const noSales = screen.getByText("Кеды").closest("tr")!;
    expect(within(noSales).getByTitle("Нет продаж").textContent).toBe("⚪");
    fireEvent.click(screen.getByText("Кроссовки"));
    expect(await screen.findByText("Где лежит «Кроссовки» — 80 шт")).toBeTruthy();
    expect(shell.callsOf("get_stock_cells")).toEqual([{ nmId: 111, officeName: null }]);
    expect(shell.callsOf("get_warehouse_stock_distribution")).toEqual([{ withCells: false }]);
    expect(screen.getAllByText("<img src=x onerror=alert(1)>").length).toBeGreaterThan(0);
    fireEvent.click(screen.getByText("SKU"));
    const skus = screen.getAllByRole("row").slice(1, 3).map((row) => row.children[2].textContent);
    expect(skus).toEqual(["111", "222"]);
    fireEvent.click(screen.getByText(/^SKU/));
    expect(screen.getAllByRole("row").slice(1, 3).map((row) => row.children[2].textContent)).toEqual(["222", "111"]);
  });

  it("draws a window of a thousand products' rows with their figures, the rows further down when scrolled, sorted and expanded", async () => {
    const rows = Array.from({ length: 1000 }, (_, i) =>
      stockRow({ nm_id: 1000 + i, product_name: `Товар ${i}`, stock_count: 7 + i, orders_per_day: i % 2 ? 2.25 : 0, days_till_order: i }),
    );
    shell.answer("get_stocks_products", rows);
    await openTab(shell, "Склад");
    const drawn = () => [...document.querySelectorAll<HTMLTableRowElement>("tbody tr[data-index]")];
    const texts = (row: HTMLTableRowElement) => [...row.cells].map((cell) => cell.textContent);
    const names = () => drawn().map((row) => row.cells[3].textContent);
    const inView = Math.ceil(WINDOWED_TABLE_HEIGHT / ROW_ESTIMATE);
    expect(drawn().length).toBeGreaterThanOrEqual(inView);
    expect(drawn().length).toBeLessThan(2 * inView);
    expect(texts(drawn()[0])).toEqual(["▶", "⚪", "1000", "Товар 0", "7", "—", "75%", "∞", "—", "—"]);
    expect(texts(drawn()[1])).toEqual(["▶", "🟡", "1001", "Товар 1", "8", "2,3", "75%", "13", "1", "50 ⓘ"]);
    expect(drawn()[1].cells[9].title).toContain("шт к заказу");
    expect(drawn()[1].title).toBe("Клик — показать «где лежит» (склад × размер) под таблицей");
    expect(screen.getByRole("group", { name: /^Товаров на складе: 1\s000 SKU$/ })).toBeTruthy();

    const scroller = document.querySelector<HTMLElement>("[data-windowed-table]")!;
    scroller.scrollTop = 900 * ROW_ESTIMATE;
    fireEvent.scroll(scroller);
    await waitFor(() => expect(names()).toContain("Товар 900"));
    expect(names()).not.toContain("Товар 0");
    const drawnOf = (name: string) => drawn().find((row) => row.cells[3].textContent === name)!;
    fireEvent.click(drawnOf("Товар 901"));
    expect(await screen.findByText("Нет детализации по складам/размерам для этого товара в снапшоте.")).toBeTruthy();
    expect(shell.callsOf("get_stock_cells")).toEqual([{ nmId: 1901, officeName: null }]);
    expect(drawnOf("Товар 901").className).toBeTruthy();
    expect(drawnOf("Товар 900").className).toBe("");

    scroller.scrollTop = 0;
    fireEvent.scroll(scroller);
    fireEvent.click(screen.getByText(/^SKU/));
    fireEvent.click(screen.getByText(/^SKU/));
    await waitFor(() => expect(drawn()[0].cells[2].textContent).toBe("1999"));
    expect(drawn()[1].cells[2].textContent).toBe("1998");
  });

  // The last 30 days' orders as the patterns tab reads them: on no product in stock, or none at all.
  const ordersOnWeekdays = (count: number) => ({ by_hour: [], by_weekday: [{ orders_count: count, revenue: 0 }, ...Array(6).fill({ orders_count: 0, revenue: 0 })], by_day_of_month: [] });
  const NOTICE = "Остатки загружены, но нет данных о заказах за последние 30 дней.";
  it.each([
    [7, false],
    [0, true],
  ])("with no product in stock selling and %s orders of the last 30 days, says there are no orders: %s", async (orders, said) => {
    shell.answer("get_stocks_products", [stockRow({ orders_per_day: 0 }), stockRow({ nm_id: 222, product_name: "Кеды", orders_per_day: 0 })]);
    shell.answer("get_orders_dt_stats", ordersOnWeekdays(orders));
    await openTab(shell, "Склад");
    await waitFor(() => expect(shell.count("get_orders_dt_stats")).toBe(1));
    await settle();
    expect(screen.queryByText(NOTICE) !== null).toBe(said);
    expect(within(screen.getByText("Кеды").closest("tr")!).getByTitle("Нет продаж")).toBeTruthy();
  });

  it("counts the orders the patterns tab counts for its 30 days and the filter bar's SKU", async () => {
    shell.answer("get_stocks_products", [stockRow({ orders_per_day: 0 })]);
    shell.answer("get_orders_dt_stats", ordersOnWeekdays(0));
    await openTab(shell, "Паттерны");
    fireEvent.change(screen.getByLabelText("SKU", { selector: "select" }), { target: { value: "111" } });
    await settle();
    const patternsAsked = shell.callsOf("get_orders_dt_stats").at(-1);
    fireEvent.click(screen.getByRole("tab", { name: "Склад" }));
    expect(await screen.findByText(NOTICE)).toBeTruthy();
    expect(shell.callsOf("get_orders_dt_stats").at(-1)).toEqual(patternsAsked);
    expect(patternsAsked).toMatchObject({ skuId: 111 });
    // Back on the tab: nothing read again.
    expect(await awayAndBack(shell, "Склад", "Ежедневный")).not.toContain("get_orders_dt_stats");
  });

  it("refreshes the distribution with one request and uses the live report in the card and both views", async () => {
    const held = shell.hold("get_warehouse_distribution_live");
    await openTab(shell, "Склад");
    fireEvent.click(screen.getByRole("button", { name: "🔄 Актуально (1 запрос)" }));
    expect((screen.getByRole("button", { name: "Обновляю…" }) as HTMLButtonElement).disabled).toBe(true);
    expect(shell.callsOf("get_warehouse_distribution_live")).toEqual([{ withCells: false }]);
    held.release(report(7));
    await waitFor(() => expect(screen.getByRole("button", { name: "🔄 Актуально сейчас" })).toBeTruthy());
    expect(screen.getByRole("group", { name: "Складов задействовано: 7 из 60" })).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "По складам" }));
    expect(screen.getByText("Сток по складам")).toBeTruthy();
    expect(screen.getByText(/по 7 складам/)).toBeTruthy();
  });

  it("reads what lies on a warehouse as it opens, once", async () => {
    await openTab(shell, "Склад");
    fireEvent.click(screen.getByRole("button", { name: "По складам" }));
    const row = () => screen.getByText("<img src=x onerror=alert(1)>", { selector: "td" }).closest("tr")!;
    fireEvent.click(row());
    expect(await screen.findByText("Кроссовки", { selector: "td" })).toBeTruthy();
    fireEvent.click(row());
    fireEvent.click(row());
    await settle();
    expect(shell.callsOf("get_stock_cells")).toEqual([{ nmId: null, officeName: "<img src=x onerror=alert(1)>" }]);
  });

  it("shows a failed refresh's text in the red box", async () => {
    shell.fail("get_warehouse_distribution_live", "WB API 429");
    await openTab(shell, "Склад");
    fireEvent.click(screen.getByRole("button", { name: "🔄 Актуально (1 запрос)" }));
    expect(await screen.findByText("WB API 429")).toBeTruthy();
    expect(refreshErrorText({ code: 1 })).toBe("Не удалось обновить остатки по складам");
  });

  it("keeps its live report, view, sort and opened product across a tab switch without asking again", async () => {
    shell.answer("get_warehouse_distribution_live", report(7));
    await openTab(shell, "Склад");
    fireEvent.click(screen.getByRole("button", { name: "🔄 Актуально (1 запрос)" }));
    await screen.findByRole("button", { name: "🔄 Актуально сейчас" });
    fireEvent.click(screen.getByText(/^SKU/));
    fireEvent.click(screen.getByText("Кроссовки"));
    await screen.findByText("Где лежит «Кроссовки» — 80 шт");
    const order = () => screen.getAllByRole("row").slice(1, 3).map((row) => row.children[2].textContent);
    const sorted = order();
    expect(await awayAndBack(shell, "Склад", "Ежедневный")).toEqual([]);
    expect(screen.getByRole("button", { name: "🔄 Актуально сейчас" })).toBeTruthy();
    expect(screen.getByRole("group", { name: "Складов задействовано: 7 из 60" })).toBeTruthy();
    expect(screen.getByText("Где лежит «Кроссовки» — 80 шт")).toBeTruthy();
    expect(order()).toEqual(sorted);
    fireEvent.click(screen.getByRole("button", { name: "По складам" }));
    await awayAndBack(shell, "Склад", "Ежедневный");
    expect(screen.getByRole("button", { name: "По складам" }).className).toBe(screen.getByRole("button", { name: "🔄 Актуально сейчас" }).className);
    expect(shell.count("get_warehouse_distribution_live")).toBe(1);
  });
});
