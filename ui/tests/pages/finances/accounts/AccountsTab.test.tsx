// The accounts tab: totals, cards with icons and sparklines, and the selected account's breakdown.
import { fireEvent, screen, within } from "@solidjs/testing-library";
import { beforeEach, describe, expect, it, vi } from "vitest";
import AccountsTab from "../../../../src/pages/finances/accounts/AccountsTab";
import { presetPeriod } from "../../../../src/pages/finances/shared/period";
import { FakeShell } from "../../../support/fake_shell";
import { renderPageAt } from "../../../support/render_app";
import { ledgerShell, plain, fakeChartLibrary } from "../ledger_fixtures";

vi.mock("../../../../src/shared/charts/charts", async (original) => ({
  ...(await original<object>()),
  loadCharts: async () => fakeChartLibrary,
}));

const current = ledgerShell();
let shell: FakeShell;
beforeEach(() => {
  shell = current();
});

function account(fields: Record<string, unknown>) {
  return {
    account_id: 1,
    name: "Расчётный счёт",
    acc_type: "bank",
    is_active: true,
    account_num: "40702810",
    bank_bic: null,
    balance: 25_000,
    income_period: 100,
    expense_period: 300,
    transfer_in_period: 250,
    transfer_out_period: 0,
    sparkline: [1, 2],
    monthly_breakdown: [{ bucket: "2025-03", income: 100, expense: 300, transfer_in: 250, transfer_out: 0, ending_balance: 25_000 }],
    ...fields,
  };
}

async function openTab(accounts: unknown[], totals = { total_balance_operating: -5, total_balance_funds: 10, total_balance: 5 }) {
  shell.answer("dds_get_accounts_overview", { accounts, ...totals });
  renderPageAt("/finances", AccountsTab);
  await screen.findByText("Операционный баланс");
}

const cardOf = (name: string) => screen.getAllByTestId("account-card").find((card) => card.textContent!.includes(name))!;

describe("AccountsTab", () => {
  it("loads the quarter and shows totals, operating cards and the funds section", async () => {
    await openTab([account({}), account({ account_id: 2, name: "Резерв", acc_type: "fund", sparkline: [5], expense_period: 0 })]);
    const quarter = presetPeriod("quarter");
    expect(shell.callsOf("dds_get_accounts_overview")).toEqual([{ dateFrom: quarter.from, dateTo: quarter.to, groupBy: "month" }]);
    expect(screen.getByText("Операционный баланс").parentElement!.querySelector("b")!.className).toMatch(/expense/);
    expect(screen.getByText("Всего").parentElement!.querySelector("b")!.className).toMatch(/income/);
    expect(plain(cardOf("Расчётный счёт").textContent)).toBe("🏦 Расчётный счёт25K ₽+350 \u2212300");
    expect(within(cardOf("Расчётный счёт")).getAllByTestId("chart")).toHaveLength(1);
    expect(within(cardOf("Резерв")).queryByTestId("chart")).toBeNull();
    // A card without outflows shows no minus before its zero.
    expect(plain(cardOf("Резерв").textContent)).toBe("🏦 Резерв25K ₽+350 0");
    expect(screen.getByText("Виртуальные накопления. Пополняются переводами со счетов.")).toBeTruthy();
  });

  it("says so without operating accounts or funds", async () => {
    await openTab([]);
    expect(screen.getByText("Нет счетов")).toBeTruthy();
    expect(screen.queryByText("Виртуальные накопления. Пополняются переводами со счетов.")).toBeNull();
  });

  it("opens the breakdown of a clicked card and closes it on a second click", async () => {
    await openTab([account({}), account({ account_id: 2, name: "Пустой", monthly_breakdown: [] })]);
    fireEvent.click(cardOf("Расчётный счёт"));
    const breakdown = screen.getByTestId("breakdown");
    expect(plain(within(breakdown).getByText(/Текущий баланс/).textContent)).toBe("Текущий баланс: 25 000,00 ₽ · Счёт: 40702810");
    const cells = Array.from(breakdown.querySelectorAll("tbody td"));
    expect(cells.map((cell) => plain(cell.textContent))).toEqual(["Мар 25", "+100", "\u2212300", "+250", "—", "+50", "25K ₽"]);
    expect(cells[5].className).toMatch(/good/);
    fireEvent.click(cardOf("Расчётный счёт"));
    expect(screen.queryByTestId("breakdown")).toBeNull();
    fireEvent.click(cardOf("Пустой"));
    expect(within(screen.getByTestId("breakdown")).getByText("Нет движения за период")).toBeTruthy();
    fireEvent.click(screen.getByText("Свернуть"));
    expect(screen.queryByTestId("breakdown")).toBeNull();
  });
});
