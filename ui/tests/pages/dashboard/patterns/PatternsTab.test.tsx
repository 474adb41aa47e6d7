// The patterns tab over the fake shell: its loads, the drill-down, the notices and a failed load.
import { cleanup, fireEvent, screen, waitFor } from "@solidjs/testing-library";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { drawnCharts, fakeChartLibrary } from "../../../support/fake_charts";
import { FakeShell, settle } from "../../../support/fake_shell";
import { awayAndBack, emptyDashboard, localDay, openTab } from "../open_tab";

vi.mock("../../../../src/shared/charts/charts", async (original) => ({
  ...(await original<object>()),
  loadCharts: async () => fakeChartLibrary,
}));

const entry = (name: string) => ({ name, orders_count: 5, revenue: 500, share_pct: 10 });
const geography = (buckets: number, warehouses: number, hasChildren = true) => ({
  buckets: Array.from({ length: Math.min(buckets, 10) }, (_, index) => entry(`Регион ${index}`)),
  total_buckets: buckets,
  has_children: hasChildren,
  warehouses: Array.from({ length: Math.min(warehouses, 10) }, (_, index) => entry(`Склад ${index}`)),
  total_warehouses: warehouses,
});
const emptyStats = { by_hour: [], by_weekday: [], by_day_of_month: [{ day: 1, orders_count: 3, revenue: 10 }] };

let shell: FakeShell;
beforeEach(() => {
  shell = new FakeShell();
  emptyDashboard(shell);
  shell.answer("get_orders_dt_stats", emptyStats);
  shell.answer("get_geo_hierarchy", geography(14, 13));
  drawnCharts.clicks.clear();
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const geoCalls = () => shell.callsOf("get_geo_hierarchy") as { level: string; parent: string | null; skuId: number | null }[];

async function openWithSku() {
  await openTab(shell, "Ежедневный");
  fireEvent.change(screen.getByLabelText("SKU", { selector: "select" }), { target: { value: "111" } });
  await settle();
  fireEvent.click(screen.getByRole("tab", { name: "Паттерны" }));
  await waitFor(() => expect(shell.count("get_geo_hierarchy")).toBe(1));
}

/** A click on a bar of the geography chart, once it is drawn. */
async function clickGeoBar(dataIndex: number) {
  const chart = () => screen.getByText(/^Топ (регионов|округов|областей)/).closest("section")!.querySelector<HTMLElement>("[data-testid=chart]")!;
  await waitFor(() => expect(drawnCharts.clicks.has(chart())).toBe(true));
  drawnCharts.clicks.get(chart())!({ dataIndex });
}

describe("the patterns tab", () => {
  it("loads both statistics of the SKU at once over the last 30 days", async () => {
    await openWithSku();
    const [from, to] = [localDay(-30), localDay(-1)];
    expect(shell.callsOf("get_orders_dt_stats")).toEqual([{ dateFrom: from, dateTo: to, skuId: 111 }]);
    expect(geoCalls()).toEqual([{ dateFrom: from, dateTo: to, skuId: 111, level: "country", parent: null }]);
    expect(await screen.findByText("+ ещё 4")).toBeTruthy();
    expect(screen.getByText("+ ещё 3 склада")).toBeTruthy();
    expect(screen.getByText(/требуется финансовый отчёт WB за выбранный период\./).textContent).toBe(
      "Нет данных. Источник: financial_reports.order_dt — требуется финансовый отчёт WB за выбранный период.",
    );
  });

  it("drills down to districts and regions and returns to countries when the SKU changes", async () => {
    await openWithSku();
    await waitFor(() => expect(drawnCharts.clicks.size).toBeGreaterThan(1));
    await clickGeoBar(0);
    await waitFor(() => expect(geoCalls()).toHaveLength(2));
    expect(geoCalls()[1]).toMatchObject({ level: "district", parent: "Регион 0" });
    await waitFor(() => expect(screen.getByText("Топ округов: Регион 0")).toBeTruthy());
    await clickGeoBar(1);
    await waitFor(() => expect(geoCalls()).toHaveLength(3));
    expect(geoCalls()[2]).toMatchObject({ level: "region", parent: "Регион 1" });
    await waitFor(() => expect(screen.getByText("Топ областей: Регион 1")).toBeTruthy());
    expect(screen.getByRole("button", { name: "← Назад" })).toBeTruthy();
    expect(screen.getByRole("button", { name: "↑ К странам" })).toBeTruthy();
    fireEvent.change(screen.getByLabelText("SKU", { selector: "select" }), { target: { value: "222" } });
    await waitFor(() => expect(geoCalls().at(-1)).toMatchObject({ level: "country", parent: null, skuId: 222 }));
    expect(geoCalls().filter((call) => call.skuId === 222)).toHaveLength(1);
    expect(await screen.findByText("Топ регионов по выручке (страна)")).toBeTruthy();
  });

  it("keeps the old results and logs a failed load", async () => {
    await openWithSku();
    expect(await screen.findByText("+ ещё 4")).toBeTruthy();
    shell.fail("get_geo_hierarchy", "database is locked");
    fireEvent.click(screen.getByRole("button", { name: "7 дней" }));
    await waitFor(() => expect(console.error).toHaveBeenCalledWith("[patterns] load failed:", "database is locked"));
    expect(await screen.findByText("+ ещё 4")).toBeTruthy();
  });

  it("explains where the data comes from when there is none at all", async () => {
    shell.answer("get_orders_dt_stats", { by_hour: [], by_weekday: [], by_day_of_month: [] });
    shell.answer("get_geo_hierarchy", geography(0, 0, false));
    await openTab(shell, "Паттерны");
    expect(await screen.findByText("Нет данных для паттернов и географии.")).toBeTruthy();
  });

  it("keeps its period and drill-down across a tab switch without reading again", async () => {
    await openWithSku();
    fireEvent.click(screen.getByRole("button", { name: "7 дней" }));
    await waitFor(() => expect(geoCalls()).toHaveLength(2));
    await waitFor(() => expect(drawnCharts.clicks.size).toBeGreaterThan(1));
    await screen.findByText("Топ регионов по выручке (страна)");
    await clickGeoBar(0);
    await waitFor(() => expect(screen.getByText("Топ округов: Регион 0")).toBeTruthy());
    const reads = shell.count("get_geo_hierarchy") + shell.count("get_orders_dt_stats");
    expect(await awayAndBack(shell, "Паттерны", "Ежедневный")).toEqual([]);
    expect(screen.getByText("Топ округов: Регион 0")).toBeTruthy();
    expect(screen.getByRole("button", { name: "7 дней" }).getAttribute("aria-pressed")).toBe("true");
    expect(shell.count("get_geo_hierarchy") + shell.count("get_orders_dt_stats")).toBe(reads);
  });
});
