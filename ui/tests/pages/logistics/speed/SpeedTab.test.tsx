// The speed tab over the fake shell: the report, a refresh from start to completion through its
// events, the subscriptions' life, and the regional priority map with its district detail.
import { cleanup, fireEvent, render, screen, waitFor, within } from "@solidjs/testing-library";
import { createSignal } from "solid-js";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import SpeedTab, { type SpeedSubTab } from "../../../../src/pages/logistics/speed/SpeedTab";
import type { PriorityCell, SpeedReport } from "../../../../src/pages/logistics/speed/speed";
import { FakeShell, settle } from "../../../support/fake_shell";

let shell: FakeShell;
const SPEED_EVENTS = ["wb_speed_refresh_progress", "wb_speed_refresh_completed", "wb_speed_refresh_failed"];

beforeEach(() => {
  shell = new FakeShell();
  shell.answer("get_warehouse_speed_report_v2", null);
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const cell = (region_id: number, wh_id: number, selection_rate: number): PriorityCell => ({
  region_id,
  region_name: `Регион ${region_id}`,
  wh_id,
  office_name: `Склад ${wh_id}`,
  selection_rate,
  samples: 3,
  avg_time1_days: 1,
  avg_time2_hours: 30,
});

function report(fields: Partial<SpeedReport> = {}): SpeedReport {
  return {
    refresh: { started_at: new Date().toISOString(), completed_at: null, skus_total: 12 },
    per_warehouse: [],
    priority_map: [],
    region_coverage: [],
    warnings: [],
    ...fields,
  };
}

async function openSpeed(subTab: SpeedSubTab = "table") {
  const [tab, setTab] = createSignal<SpeedSubTab>(subTab);
  const view = render(() => <SpeedTab subTab={tab()} onSubTab={setTab} />);
  await waitFor(() => expect(shell.count("get_warehouse_speed_report_v2")).toBeGreaterThan(0));
  await settle();
  return { view, setTab };
}

const cardText = () => screen.getAllByTestId("speed-card").map((card) => card.textContent);

describe("speed report and refresh", () => {
  it("loads the latest refresh and tells one never run", async () => {
    await openSpeed();
    expect(shell.callsOf("get_warehouse_speed_report_v2")).toEqual([{ refreshId: null }]);
    expect(cardText()).toEqual(["Последний refreshникогда", "SKU в опросе0", "Coverage складов—", "Median time1—"]);
    expect(screen.getByText(/📭 Refresh ещё не запускался/)).toBeTruthy();
  });

  it("runs a refresh from start through progress to completion and reloads", async () => {
    shell.answer("start_warehouse_speed_refresh", { skus_total: 12, dests_total: 69, estimated_total_steps: 828 });
    await openSpeed();
    fireEvent.click(screen.getByText("🔄 Обновить (≈5 мин)"));
    await screen.findByText("Refresh запущен: 12 SKU × 69 dest = ~828 запросов (~5-7 мин).");
    shell.emit("wb_speed_refresh_progress", { current_step: 207, total_steps: 828, message: "Казань", requests_failed: 3 });
    const progress = await screen.findByTestId("refresh-progress");
    expect(progress.textContent).toContain("207 / 828 (25%)");
    expect(progress.textContent).toContain("⚠️ 3 запросов завершились ошибкой — продолжаем оставшиеся.");
    shell.emit("wb_speed_refresh_completed", { status: "completed", snapshots_inserted: 500, duration_ms: 312000 });
    await screen.findByText("✓ Refresh завершён: 500 snapshots сохранено за 312,0с");
    expect(screen.queryByTestId("refresh-progress")).toBeNull();
    await waitFor(() => expect(shell.count("get_warehouse_speed_report_v2")).toBe(2));
  });

  it("shows a refused start in the error banner and stays idle", async () => {
    shell.fail("start_warehouse_speed_refresh", "Refresh уже выполняется. Нажмите «Отменить» или дождитесь завершения.");
    await openSpeed();
    fireEvent.click(screen.getByText("🔄 Обновить (≈5 мин)"));
    expect((await screen.findByRole("alert")).textContent).toBe("Refresh уже выполняется. Нажмите «Отменить» или дождитесь завершения.");
    expect(screen.getByText("🔄 Обновить (≈5 мин)")).toBeTruthy();
  });

  it("renews the subscriptions when the sub-view changes and closes them when it goes", async () => {
    const { view, setTab } = await openSpeed();
    await waitFor(() => expect(SPEED_EVENTS.map((event) => shell.listeners(event))).toEqual([1, 1, 1]));
    setTab("coverage");
    await waitFor(() => expect(shell.count("get_warehouse_speed_report_v2")).toBe(2));
    await waitFor(() => expect(SPEED_EVENTS.map((event) => shell.listeners(event))).toEqual([1, 1, 1]));
    view.unmount();
    await waitFor(() => expect(SPEED_EVENTS.map((event) => shell.listeners(event))).toEqual([0, 0, 0]));
  });

  it("opens a warehouse's regions from the table", async () => {
    const warehouse = {
      wh_id: 7,
      office_name: "Казань",
      display_name: null,
      federal_district: "ПФО",
      is_unknown: false,
      avg_time1_days: 1,
      avg_time2_hours: 26,
      top_choice_rate: 0.9,
      top_choice_count: 4,
      total_qty: 1200,
      recommended_priority: 9,
    };
    shell.answer("get_warehouse_speed_report_v2", report({ per_warehouse: [warehouse], priority_map: [cell(5, 7, 0.6)] }));
    await openSpeed();
    fireEvent.click(within(screen.getByTestId("speed-table")).getByText("Казань"));
    const dialog = await screen.findByRole("dialog");
    expect(dialog.textContent).toContain("Склад обслуживает: Регион 5 (60,0%)");
  });
});

describe("priority map", () => {
  beforeEach(() => {
    shell.answer("get_warehouse_speed_report_v2", report({ priority_map: [cell(1, 7, 0.85), cell(5, 7, 0.85), cell(5, 8, 0.25)] }));
    shell.answer("get_region_demand", [
      { region_id: 1, region_label: "Москва", orders: 40 },
      { region_id: 5, region_label: "ПФО", orders: 30 },
    ]);
    shell.answer("get_office_stocks_total", []);
    shell.answer("get_region_stock_health", []);
    shell.answer("get_demand_per_sku_in_fo", [{ nm_id: 101, product_name: "Футболка", orders: 30 }]);
    shell.answer("get_stock_per_sku_in_fo", [{ nm_id: 101, units_in_fo: 200, total_units: 300, max_other_fo: null }]);
  });

  const regionRow = (label: string) => within(screen.getByTestId("priority-regions")).getByText(label).closest("tr")!;

  it("badges the regions and refuses the detail of a region that is no district", async () => {
    await openSpeed("priority");
    await screen.findByTestId("priority-regions");
    await waitFor(() => expect(regionRow("Москва").textContent).toContain("🔒 один склад"));
    expect(regionRow("ПФО").textContent).toContain("✅ стабильно");
    fireEvent.click(regionRow("Москва"));
    expect((await screen.findByRole("dialog")).textContent).toContain(
      "⚠️ Детализация недоступна для региона «Москва» — orders_geo агрегирует заказы только на уровне ФО.",
    );
    await settle();
    expect(shell.count("get_demand_per_sku_in_fo") + shell.count("get_stock_per_sku_in_fo")).toBe(0);
  });

  it("loads the district of region 5 and shows a surplus card", async () => {
    await openSpeed("priority");
    await screen.findByTestId("priority-regions");
    fireEvent.click(regionRow("ПФО"));
    const card = await screen.findByTestId("sku-coverage");
    expect(shell.callsOf("get_demand_per_sku_in_fo")).toEqual([{ fo: "ПФО", periodDays: null }]);
    expect(shell.callsOf("get_stock_per_sku_in_fo")).toEqual([{ fo: "ПФО" }]);
    expect(card.dataset.band).toBe("over");
    expect(card.textContent).toContain("Запас стока при темпе ~1,0 шт/день");
    expect(card.textContent).toContain("Избыток — не пополнять");
  });
});
