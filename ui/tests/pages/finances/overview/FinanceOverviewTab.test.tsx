// The overview tab: its load, KPI cards, counterparty bars and the open-amounts modal.
import { cleanup, fireEvent, screen, waitFor, within } from "@solidjs/testing-library";
import { beforeEach, describe, expect, it, vi } from "vitest";
import FinanceOverviewTab from "../../../../src/pages/finances/overview/FinanceOverviewTab";
import { presetPeriod } from "../../../../src/pages/finances/shared/period";
import { FakeShell, settle } from "../../../support/fake_shell";
import { renderPageAt } from "../../../support/render_app";
import { ledgerShell, plain, drawnCharts, fakeChartLibrary, overview } from "../ledger_fixtures";

vi.mock("../../../../src/shared/charts/charts", async (original) => ({
  ...(await original<object>()),
  loadCharts: async () => fakeChartLibrary,
}));

const current = ledgerShell();
let shell: FakeShell;
beforeEach(() => {
  shell = current();
});

async function openTab() {
  renderPageAt("/finances", FinanceOverviewTab);
  await screen.findByText("Баланс");
  await settle();
}

const card = (label: string) => screen.getAllByTestId("kpi-card").find((element) => element.textContent!.includes(label))!;

describe("FinanceOverviewTab", () => {
  it("loads the current local quarter by month and shows the comparison period", async () => {
    await openTab();
    const quarter = presetPeriod("quarter");
    expect(shell.callsOf("dds_get_overview")).toEqual([{ dateFrom: quarter.from, dateTo: quarter.to, groupBy: "month" }]);
    expect(screen.getByText("Сравнение: 2024-10-01 — 2024-12-31")).toBeTruthy();
    cleanup();
    shell.answer("dds_get_overview", overview({ prev_from: null, prev_to: null }));
    await openTab();
    expect(screen.queryByText(/Сравнение/)).toBeNull();
  });

  it("shows compact KPI values with the exact value as tooltip, and deltas by their card's sense", async () => {
    await openTab();
    const value = (label: string) => card(label).children[1];
    expect(plain(value("Баланс").textContent)).toBe("1,25 млн ₽");
    expect(plain(value("Баланс").getAttribute("title"))).toBe("1 250 000,00 ₽");
    expect(plain(value("Поступления").textContent)).toBe("12,3K ₽");
    expect(plain(value("Чистый поток").textContent)).toBe("999 ₽");
    expect(within(card("Баланс")).getByText("нет данных за прошлый период")).toBeTruthy();
    const falling = within(card("Списания")).getByText("▼ -20,0%");
    expect(falling.className).toMatch(/deltaRising/);
    expect(within(card("Поступления")).getByText("▲ +23,5%").className).toMatch(/deltaRising/);
  });

  it("draws the charts it has data for and says so when a list is empty", async () => {
    await openTab();
    await waitFor(() => expect(drawnCharts.options.length).toBeGreaterThan(0));
    expect(screen.queryByText("Нет списаний за период")).toBeNull();
    cleanup();
    shell.answer("dds_get_overview", overview({ expense_by_category: [], top_counterparties: [], timeseries: [] }));
    await openTab();
    expect(screen.getByText("Нет списаний за период")).toBeTruthy();
    expect(screen.getByText("Нет операций с контрагентами за период")).toBeTruthy();
    expect(screen.getByText("Нет данных за выбранный период")).toBeTruthy();
  });

  it("draws a counterparty with only expenses as a left bar and a negative badge", async () => {
    await openTab();
    const row = screen.getByTestId("counterparty-row");
    expect(within(row).queryByTestId("income-bar")).toBeNull();
    expect(within(row).getByTestId("expense-bar").getAttribute("title")).toBe("Списания: 500,00 ₽");
    expect(row.lastElementChild!.textContent).toBe("\u2212500 чистый поток");
    expect(row.lastElementChild!.className).toMatch(/netNegative/);
  });

  it("reloads on a preset and a grouping at once, on typed dates only with Применить", async () => {
    await openTab();
    fireEvent.click(screen.getByText("Всё время"));
    await waitFor(() => expect(shell.count("dds_get_overview")).toBe(2));
    expect(shell.callsOf("dds_get_overview")[1]).toEqual({ dateFrom: "1970-01-01", dateTo: "2100-12-31", groupBy: "year" });
    fireEvent.change(screen.getByLabelText("Группировка"), { target: { value: "week" } });
    await waitFor(() => expect(shell.count("dds_get_overview")).toBe(3));
    expect(shell.callsOf("dds_get_overview")[2]).toMatchObject({ groupBy: "week" });
    fireEvent.input(screen.getByLabelText("С даты"), { target: { value: "2025-02-01" } });
    await settle();
    expect(shell.count("dds_get_overview")).toBe(3);
    expect(screen.getByText("Всё время").getAttribute("aria-pressed")).toBe("false");
    fireEvent.click(screen.getByText("Применить"));
    await waitFor(() => expect(shell.count("dds_get_overview")).toBe(4));
    expect(shell.callsOf("dds_get_overview")[3]).toEqual({ dateFrom: "2025-02-01", dateTo: "2100-12-31", groupBy: "week" });
  });

  it("keeps the last result when a reload fails, with the command's text", async () => {
    await openTab();
    shell.fail("dds_get_overview", "Ошибка чтения ДДС");
    fireEvent.click(screen.getByText("Текущий год"));
    expect(await screen.findByText("Ошибка чтения ДДС")).toBeTruthy();
    expect(screen.getByText("Баланс")).toBeTruthy();
  });
});

describe("OpenAmountsModal", () => {
  const group = (fields: Record<string, unknown>) => ({
    counterparty_id: 7,
    name: "ООО Ромашка",
    inn: "7707083893",
    count: 1,
    total: 400,
    overdue: 400,
    due_7d: 0,
    due_30d: 0,
    later: 0,
    transactions: [
      { id: 5, date: "2025-03-01", expected_date: "2025-03-05", amount: 400, payment_status: "pending", account_name: "Касса", description: "Поставка", aging_bucket: "overdue", days_to_due: 3 },
    ],
    ...fields,
  });

  async function openModal() {
    await openTab();
    fireEvent.click(screen.getByText("Дебиторская задолженность"));
    return screen.findByRole("dialog");
  }

  it("loads the open amounts for today and disables chips whose sum is 0", async () => {
    shell.answer("dds_get_open_amounts", { receivables: [group({})], payables: [] });
    const dialog = await openModal();
    await within(dialog).findByText("Дебиторы (1)");
    expect(shell.callsOf("dds_get_open_amounts")).toEqual([{ asOfDate: null }]);
    expect(within(dialog).getByRole("heading").textContent).toBe("Дебиторская задолженность");
    const chip = (label: RegExp) => within(dialog).getByText(label).closest("button") as HTMLButtonElement;
    expect(chip(/^Просрочено · /).disabled).toBe(false);
    expect(chip(/^Позже · /).disabled).toBe(true);
    fireEvent.click(within(dialog).getByText("Кредиторы (0)"));
    expect(within(dialog).getByText("Нет ожидаемых списаний")).toBeTruthy();
  });

  it("marks an operation paid, reloads the lists and the overview, and keeps the chosen chip", async () => {
    shell.sequence("dds_get_open_amounts", [
      { receivables: [group({})], payables: [] },
      { receivables: [group({ overdue: 0, due_7d: 100, transactions: [] })], payables: [] },
    ]);
    const dialog = await openModal();
    fireEvent.click(await within(dialog).findByText(/^Просрочено · /));
    fireEvent.click(within(dialog).getByText(/ООО Ромашка · ИНН 7707083893 · 1 оп\./));
    expect(within(dialog).getByText("(3 дн.)", { exact: false })).toBeTruthy();
    fireEvent.click(within(dialog).getByText("✓ Оплачено"));
    await waitFor(() => expect(shell.count("dds_get_open_amounts")).toBe(2));
    expect(shell.callsOf("dds_mark_transaction_paid")).toEqual([{ id: 5, paidDate: null }]);
    expect(shell.count("dds_get_overview")).toBe(2);
    expect(await within(dialog).findByText("Нет операций в выбранной группе")).toBeTruthy();
    expect((within(dialog).getByText(/^Просрочено · /).closest("button") as HTMLButtonElement).disabled).toBe(true);
  });

  it("shows a failed mark-paid in the modal and keeps the lists", async () => {
    shell.answer("dds_get_open_amounts", { receivables: [group({})], payables: [] });
    shell.fail("dds_mark_transaction_paid", "Операция не найдена");
    const dialog = await openModal();
    fireEvent.click(await within(dialog).findByText(/ООО Ромашка/));
    fireEvent.click(within(dialog).getByText("✓ Оплачено"));
    expect(await within(dialog).findByText("Операция не найдена")).toBeTruthy();
    expect(within(dialog).getByText("✓ Оплачено")).toBeTruthy();
    expect(shell.count("dds_get_overview")).toBe(1);
    fireEvent.click(screen.getByTestId("modal-overlay"));
    expect(screen.queryByRole("dialog")).toBeNull();
  });
});
