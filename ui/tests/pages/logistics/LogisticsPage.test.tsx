// The logistics page over the fake shell: what opening sends, the KPI strip, the daily snapshot,
// the overspend tab with its recompute and route breakdown, the supply plan and the simulator.
import { cleanup, fireEvent, screen, waitFor, within } from "@solidjs/testing-library";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { AUTO_SNAPSHOT_KEY, autoSnapshot } from "../../../src/pages/logistics/autoSnapshot";
import LogisticsPage from "../../../src/pages/logistics/LogisticsPage";
import { markSyncCompleted, setAppStatus } from "../../../src/stores/sync";
import { ok } from "../../api/fake_transport";
import { FakeShell, FRESH_STATUS, settle } from "../../support/fake_shell";
import { renderPageAt } from "../../support/render_app";
import { sentWorkbook } from "../settings/support";
import { ilReport, moneyReport, sku } from "./fixtures";

let shell: FakeShell;

beforeEach(() => {
  localStorage.clear();
  setAppStatus({ ...FRESH_STATUS });
  shell = new FakeShell();
  shell.answer("compute_localization_index_now", ilReport());
  shell.answer("get_localization_history", []);
  shell.answer("get_money_overview", moneyReport());
  shell.answer("get_heatmap_rub", { routes: [] });
  shell.answer("save_localization_snapshot", null);
  shell.answer("list_wb_warehouses", []);
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  vi.useRealTimers();
});

async function openPage() {
  renderPageAt("/logistics", LogisticsPage);
  await waitFor(() => expect(shell.count("get_heatmap_rub")).toBe(1));
  await settle();
}

const tab = (label: string) => fireEvent.click(screen.getByRole("button", { name: label }));
const cards = () => screen.getAllByTestId("kpi-card").map((card) => card.textContent);

describe("frame", () => {
  it("loads the index, its history and the two overspend reports on opening", async () => {
    localStorage.setItem(AUTO_SNAPSHOT_KEY, "2026-12-15");
    await openPage();
    for (const [command, args] of [
      ["compute_localization_index_now", {}],
      ["get_localization_history", { daysBack: 30 }],
      ["get_money_overview", { periodDays: 30 }],
      ["get_heatmap_rub", { periodDays: 30 }],
    ] as const)
      expect(shell.callsOf(command)).toEqual([args]);
  });

  it("loads the overspend only on its tab, and again for another period", async () => {
    await openPage();
    tab("⚡ Скорость складов");
    await settle();
    tab("💸 Перерасход");
    await waitFor(() => expect(shell.count("get_money_overview")).toBe(2));
    fireEvent.change(screen.getByRole("combobox"), { target: { value: "7" } });
    await waitFor(() => expect(shell.callsOf("get_heatmap_rub").at(-1)).toEqual({ periodDays: 7 }));
  });

  it("shows on every tab an overspend figure or what stands for it, never a load that does not run", async () => {
    shell.answer("get_supply_plan_page", null);
    await openPage();
    const overspend = () => cards()[3] ?? "";
    const figure = /^Перерасход ₽ за период1\s200 ₽8 доставок/;
    expect(overspend()).toMatch(figure);
    for (const label of ["⚡ Скорость складов", "📦 План поставки", "🧮 Симулятор"]) {
      tab(label);
      await settle();
      expect(overspend()).not.toContain("загрузка…");
      expect(overspend()).toMatch(figure);
    }
    // Another period is not counted until its tab loads it.
    fireEvent.change(screen.getByRole("combobox"), { target: { value: "7" } });
    await settle();
    expect(overspend()).toContain("—считается на вкладке «Перерасход»");
    tab("💸 Перерасход");
    await waitFor(() => expect(overspend()).toMatch(figure));
  });

  it("keeps the last report on screen while it reloads", async () => {
    localStorage.setItem(AUTO_SNAPSHOT_KEY, "2026-12-15");
    await openPage();
    const reload = shell.hold("compute_localization_index_now");
    markSyncCompleted();
    await waitFor(() => expect(reload.waiting()).toBe(1));
    expect(cards()[0]).toContain("1,00");
    reload.release(ilReport({ localization_index: 1.2 }));
    await waitFor(() => expect(cards()[0]).toContain("1,20"));
  });

  it("offers a retry after a failure", async () => {
    shell.sequence("compute_localization_index_now", [{ error: "нет заказов" }, ilReport()]);
    await openPage();
    expect(screen.getByRole("alert").textContent).toContain("Не удалось рассчитать ИЛ: нет заказов");
    fireEvent.click(within(screen.getByRole("alert")).getByText("Повторить"));
    await waitFor(() => expect(screen.getAllByTestId("kpi-card")).toHaveLength(4));
    expect(cards()[0]).toContain("нет предыдущего снапшота");
  });
});

describe("daily snapshot", () => {
  it("saves the day once and sets the key", async () => {
    await openPage();
    await waitFor(() => expect(shell.count("save_localization_snapshot")).toBe(1));
    expect(localStorage.getItem(AUTO_SNAPSHOT_KEY)).toBe("2026-12-15");
    await waitFor(() => expect(shell.count("get_localization_history")).toBe(2));
  });

  it("saves once for two reports of one day that arrive before the first save answers", async () => {
    const save = shell.hold("save_localization_snapshot");
    const onSaved = vi.fn();
    const both = Promise.all([autoSnapshot(ilReport(), false, onSaved), autoSnapshot(ilReport(), false, onSaved)]);
    await settle();
    save.release(null);
    await both;
    expect([shell.count("save_localization_snapshot"), onSaved.mock.calls.length]).toEqual([1, 1]);
  });

  it.each([
    ["a report without orders", () => shell.answer("compute_localization_index_now", ilReport({ total_orders: 0 }))],
    ["a running synchronisation", () => setAppStatus({ ...FRESH_STATUS, is_syncing: true })],
    ["a day already saved", () => localStorage.setItem(AUTO_SNAPSHOT_KEY, "2026-12-15")],
  ])("saves nothing for %s", async (_, arrange) => {
    arrange();
    await openPage();
    await settle();
    expect(shell.count("save_localization_snapshot")).toBe(0);
  });

  it("forgets the day after a finished synchronisation and saves it again", async () => {
    await openPage();
    await waitFor(() => expect(shell.count("save_localization_snapshot")).toBe(1));
    markSyncCompleted();
    await waitFor(() => expect(shell.count("save_localization_snapshot")).toBe(2));
    expect(shell.count("compute_localization_index_now")).toBe(2);
    expect(shell.count("get_money_overview")).toBe(2);
  });
});

describe("overspend tab", () => {
  it("recomputes orders_geo and reports an empty raw store", async () => {
    shell.answer("materialize_from_raw", { per_class: [{ class: "orders_geo", rows_inserted: 0, blobs_read: 0, duration_ms: 3 }] });
    await openPage();
    fireEvent.click(screen.getByText("🔄 Пересчитать orders_geo"));
    await screen.findByText(/ℹ️ В raw cache нет сохранённых ответов `wb_orders`/);
    expect(shell.callsOf("materialize_from_raw")).toEqual([{ classes: ["orders_geo"], sellerId: null }]);
    await waitFor(() => expect(shell.count("get_money_overview")).toBe(2));
  });

  it("has no recompute without unattributed deliveries", async () => {
    shell.answer("get_money_overview", moneyReport({ deliveries_total: 0, deliveries_classified: 0, deliveries_unknown_route: 0 }));
    await openPage();
    expect(screen.getByTestId("meter-done").style.width).toBe("0%");
    expect(screen.queryByText("🔄 Пересчитать orders_geo")).toBeNull();
  });

  it("opens a route only the ₽ report knows in orders mode, with four warehouse chips and the rest counted", async () => {
    shell.answer("get_heatmap_rub", { routes: [{ warehouse_fo: "ЦФО", destination_fo: "ПФО", route_class: "transfer", overspend: 12345 }] });
    shell.answer("get_route_breakdown", { total_orders: 10, period_from: "2026-11-15", period_to: "2026-12-15", is_local: false, warehouses: [] });
    shell.answer(
      "list_wb_warehouses",
      ["Казань", "Самара", "Уфа", "Пермь", "Киров", "Саранск", "Коледино"].map((office_name, i) => ({ office_name, federal_district: i < 6 ? "ПФО" : "ЦФО" })),
    );
    await openPage();
    const heatmap = screen.getByTestId("route-heatmap");
    expect(within(heatmap).getByText("12k ₽").getAttribute("title")).toBe(
      "ЦФО → ПФО: перерасход 12\u00a0345 ₽ · трансфер. Клик — разбивка по складам и областям.",
    );
    fireEvent.click(screen.getByText("Заказы"));
    fireEvent.click(within(heatmap).getByText("—"));
    await screen.findByText("🚚 Трансфер: 10 заказов едут из ЦФО в ПФО");
    expect(shell.callsOf("get_route_breakdown")).toEqual([{ warehouseFo: "ЦФО", destinationFo: "ПФО", periodDays: 30 }]);
    expect(shell.count("list_wb_warehouses")).toBe(1);
    const chips = within(await screen.findByTestId("warehouse-chips")).getAllByText(/./).map((chip) => chip.textContent);
    expect(chips).toEqual(["Казань", "Самара", "Уфа", "Пермь", "+2 склада ПФО"]);
  });
});

describe("supply plan tab", () => {
  const row = (nm_id: number, is_new_supply: boolean) => ({
    nm_id,
    product_name: "Товар",
    destination_fo: "ПФО",
    recommended_warehouse: is_new_supply ? null : "Казань",
    recommended_units: 10,
    demand_share_pct: 50,
    orders_in_window: 20,
    confidence: "low",
    is_new_supply,
  });

  type PageCall = { windowDays: number; filter: "all" | "existing" | "new"; offset: number; limit: number };
  /** The native plan over `rows`: the page of the call's filter and every filter's count. */
  const answerPlan = (rows: ReturnType<typeof row>[]) =>
    shell.transport.answer("get_supply_plan_page", (body) => {
      const { filter, offset, limit } = body as PageCall;
      const of = { all: rows, existing: rows.filter((line) => !line.is_new_supply), new: rows.filter((line) => line.is_new_supply) };
      const counts = { all: of.all.length, existing: of.existing.length, new: of.new.length };
      return ok({ window_days: 60, skus_planned: rows.length, warnings: [], counts, rows: of[filter].slice(offset, offset + limit) });
    });

  it("loads the first page of 60 days, counts the filters and tells an empty choice", async () => {
    answerPlan([row(1, true), row(2, true)]);
    await openPage();
    tab("📦 План поставки");
    await screen.findByText("Все (2)");
    expect(shell.callsOf("get_supply_plan_page")).toEqual([{ windowDays: 60, filter: "all", offset: 0, limit: 100 }]);
    expect(screen.getByText("Новая поставка (2)")).toBeTruthy();
    fireEvent.click(screen.getByText("На свой склад (0)"));
    expect(await screen.findByText("Под выбранный фильтр строк нет.")).toBeTruthy();
    expect(shell.callsOf("get_supply_plan_page").at(-1)).toEqual({ windowDays: 60, filter: "existing", offset: 0, limit: 100 });
  });

  it("pages a plan of 250 rows by 100, the filter's and the window's first page again on each change", async () => {
    answerPlan(Array.from({ length: 250 }, (_, i) => row(i + 1, i % 2 === 1)));
    await openPage();
    tab("📦 План поставки");
    await screen.findByText("Страница 1 из 3 • Всего: 250");
    const table = screen.getByTestId("supply-plan");
    const firstSku = () => table.querySelector("tbody td")!.textContent;
    expect(table.querySelectorAll("tbody tr")).toHaveLength(100);
    fireEvent.click(screen.getByText("След. →"));
    await waitFor(() => expect(firstSku()).toBe("101"));
    expect(screen.getByText("Страница 2 из 3 • Всего: 250")).toBeTruthy();
    fireEvent.click(screen.getByText("Новая поставка (125)"));
    await waitFor(() => expect(firstSku()).toBe("2"));
    expect(screen.getByText("Страница 1 из 2 • Всего: 125")).toBeTruthy();
    fireEvent.click(screen.getByText("След. →"));
    await waitFor(() => expect(table.querySelectorAll("tbody tr")).toHaveLength(25));
    expect(screen.getByText("Страница 2 из 2 • Всего: 125")).toBeTruthy();
    fireEvent.change(screen.getByDisplayValue("60 дней"), { target: { value: "30" } });
    await waitFor(() => expect(shell.callsOf("get_supply_plan_page").at(-1)).toEqual({ windowDays: 30, filter: "new", offset: 0, limit: 100 }));
    expect(shell.callsOf("get_supply_plan_page").slice(1, 4)).toEqual([
      { windowDays: 60, filter: "all", offset: 100, limit: 100 },
      { windowDays: 60, filter: "new", offset: 0, limit: 100 },
      { windowDays: 60, filter: "new", offset: 100, limit: 100 },
    ]);
  });

  it("starts one stock-out check for two quick presses and reports a cancelled office sync", async () => {
    answerPlan([]);
    const check = shell.hold("evaluate_stockouts_now");
    shell.answer("sync_office_stocks", { skus_total: 10, skus_synced: 3, skus_failed: 0, rows_inserted: 30, cancelled: true, duration_ms: 42_000 });
    await openPage();
    tab("📦 План поставки");
    const button = await screen.findByText("🚨 Проверить стокауты");
    fireEvent.click(button);
    fireEvent.click(button);
    await settle();
    expect(shell.count("evaluate_stockouts_now")).toBe(1);
    check.release({ notifications_created: 2, notifications_critical_created: 0, burn_rates_total: 4, warnings: [] });
    await screen.findByText("⚠️ Создано 2 warning-alert'ов. Откройте Мониторинг → Алерты.");
    fireEvent.click(screen.getByText("📦 Детализация по артикулам (медленно)"));
    await screen.findByText("⛔ Прервано после 3/10 SKU (42 сек). Предыдущий снапшот остался в силе.");
  });
});

describe("simulator", () => {
  const skus = [sku(101, "Футболка", 5), sku(202, "Шорты", 9)];

  async function openSimulator() {
    shell.answer("compute_localization_index_now", ilReport({ per_sku: skus }));
    shell.answer("list_wb_warehouses", [{ office_name: "Казань", federal_district: "ПФО" }]);
    await openPage();
    tab("🧮 Симулятор");
    fireEvent.click(screen.getByText("🚀 Открыть симулятор"));
    await waitFor(() => expect(screen.getAllByRole("option", { name: "Казань (ПФО)" })).toHaveLength(1));
  }
  const lastRow = () => within(screen.getByTestId("simulation-rows")).getAllByRole("row").at(-1)!;
  const fillLastRow = (nmId: string, quantity: string) => {
    fireEvent.change(within(lastRow()).getByLabelText("SKU"), { target: { value: nmId } });
    fireEvent.change(within(lastRow()).getByLabelText("Склад назначения"), { target: { value: "Казань" } });
    fireEvent.input(within(lastRow()).getByLabelText("Количество"), { target: { value: quantity } });
  };

  it("cannot be opened without SKUs in the report", async () => {
    await openPage();
    tab("🧮 Симулятор");
    const button = screen.getByText("🚀 Открыть симулятор") as HTMLButtonElement;
    expect([button.disabled, button.title]).toEqual([true, "Нужен отчёт с хотя бы одним SKU — сначала «Пересчитать»"]);
  });

  it("runs the valid rows only, shows the cost and saves them as a template", async () => {
    shell.answer("simulate_localization", {
      baseline_il: 1.1,
      baseline_irp_pct: 0.5,
      projected_il: 1.0,
      projected_irp_pct: 0.4,
      savings_per_month_rub: -1234.6,
      assumptions: [],
    });
    shell.answer("save_template_file", "/home/user/Downloads/simulator-supply.xlsx");
    shell.answer("open_file_in_system", null);
    await openSimulator();
    expect(within(lastRow()).getAllByRole("option")[1].textContent).toBe("202 · Шорты (9 зак.)");
    fillLastRow("202", "20000");
    expect((within(lastRow()).getByLabelText("Количество") as HTMLInputElement).value).toBe("10000");
    for (let i = 0; i < 4; i++) fireEvent.click(screen.getByText("+ Добавить ещё"));
    expect(screen.queryByText("+ Добавить ещё")).toBeNull();
    fillLastRow("101", "-5");
    expect(screen.getByText("Готово к расчёту: 1 симуляция")).toBeTruthy();
    fireEvent.click(screen.getByText("🧮 Симулировать"));
    await screen.findByTestId("simulation-result");
    expect(shell.callsOf("simulate_localization")).toEqual([
      { simulations: [{ nm_id: 202, destination_office_name: "Казань", additional_orders: 10000 }] },
    ]);
    expect(screen.getByTestId("savings").textContent).toBe("Доп. расход: −1\u00a0235 ₽ / мес");

    fireEvent.click(screen.getByText("📋 Создать XLSX поставки"));
    await screen.findByText("✓ Шаблон сохранён: /home/user/Downloads/simulator-supply.xlsx");
    const sent = sentWorkbook(shell.callsOf("save_template_file")[0]);
    expect(sent.filename).toMatch(/^simulator-supply-\d{4}-\d{2}-\d{2}\.xlsx$/);
    expect(sent.sheetNames).toEqual(["Поставка"]);
    expect(sent.widths).toEqual([12, 32, 12, 32]);
    expect(sent.lines).toEqual([
      ["nm_id", "Название", "Количество", "Склад"],
      [202, "Шорты", 10000, "Казань"],
    ]);
    fireEvent.click(screen.getByText("📂 Открыть"));
    await waitFor(() => expect(shell.callsOf("open_file_in_system")).toEqual([{ path: "/home/user/Downloads/simulator-supply.xlsx" }]));
  });
});
