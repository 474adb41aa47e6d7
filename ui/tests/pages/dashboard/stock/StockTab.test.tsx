// The stock tab over the fake shell: no data, the planning table, the views and the live refresh.
import { cleanup, fireEvent, screen, waitFor, within } from "@solidjs/testing-library";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { refreshErrorText } from "../../../../src/pages/dashboard/stock/distribution";
import { FakeShell } from "../../../support/fake_shell";
import { awayAndBack, emptyDashboard, openTab } from "../open_tab";
import { stockRow } from "./fixtures";

let shell: FakeShell;
const report = (warehouses: number) => ({
  as_of_date: "2025-03-09",
  total_stock: 80,
  warehouses_with_stock: warehouses,
  warehouses_total: 60,
  per_warehouse: [{ office_name: "<img src=x onerror=alert(1)>", federal_district: "ЦФО", stock_units: 80, share_of_total_pct: 100 }],
  cells: [{ nm_id: 111, product_name: "Кроссовки", office_name: "<img src=x onerror=alert(1)>", size_name: "42", stock_units: 80 }],
});

beforeEach(() => {
  shell = new FakeShell();
  emptyDashboard(shell);
  shell.answer("get_warehouse_stock_distribution", report(3));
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
    expect(screen.getByText("Где лежит «Кроссовки» — 80 шт")).toBeTruthy();
    expect(screen.getAllByText("<img src=x onerror=alert(1)>").length).toBeGreaterThan(0);
    fireEvent.click(screen.getByText("SKU"));
    const skus = screen.getAllByRole("row").slice(1, 3).map((row) => row.children[2].textContent);
    expect(skus).toEqual(["111", "222"]);
    fireEvent.click(screen.getByText(/^SKU/));
    expect(screen.getAllByRole("row").slice(1, 3).map((row) => row.children[2].textContent)).toEqual(["222", "111"]);
  });

  it("refreshes the distribution with one request and uses the live report in the card and both views", async () => {
    const held = shell.hold("get_warehouse_distribution_live");
    await openTab(shell, "Склад");
    fireEvent.click(screen.getByRole("button", { name: "🔄 Актуально (1 запрос)" }));
    expect((screen.getByRole("button", { name: "Обновляю…" }) as HTMLButtonElement).disabled).toBe(true);
    expect(shell.callsOf("get_warehouse_distribution_live")).toEqual([{}]);
    held.release(report(7));
    await waitFor(() => expect(screen.getByRole("button", { name: "🔄 Актуально сейчас" })).toBeTruthy());
    expect(screen.getByRole("group", { name: "Складов задействовано: 7 из 60" })).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "По складам" }));
    expect(screen.getByText("Сток по складам")).toBeTruthy();
    expect(screen.getByText(/по 7 складам/)).toBeTruthy();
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
