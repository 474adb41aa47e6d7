// The profit-and-loss tab: its rows, cell formats and the drill-down behind each figure.
import { fireEvent, screen, waitFor, within } from "@solidjs/testing-library";
import { beforeEach, describe, expect, it } from "vitest";
import PnlTab from "../../../../src/pages/finances/pnl/PnlTab";
import { presetPeriod } from "../../../../src/pages/finances/shared/period";
import { FakeShell, settle } from "../../../support/fake_shell";
import { renderPageAt } from "../../../support/render_app";
import { ledgerShell, plain, tx } from "../ledger_fixtures";

const current = ledgerShell();
let shell: FakeShell;
beforeEach(() => {
  shell = current();
});

const revenue = {
  key: "Revenue",
  label: "Выручка",
  row_type: "revenue",
  totals: [15_000, 0.004],
  total: 15_000,
  categories: [{ category_id: 10, name: "Продажи WB", values: [15_000, 0], total: 15_000 }],
};
const variable = {
  key: "Variable",
  label: "Переменные",
  row_type: "expense",
  totals: [500, 0],
  total: 500,
  categories: [
    { category_id: 21, name: "Логистика", values: [300, 0], total: 300 },
    { category_id: null, name: "Без категории", values: [200, 0], total: 200 },
  ],
};
const financing = { key: "Financing", label: "Финансирование", row_type: "financing", totals: [0, 0], total: 0, categories: [] };
const derived = [
  { key: "net_profit", label: "Чистая прибыль", values: [14_500, -20], total: 14_480, is_margin: false },
  { key: "margin_pct", label: "Маржа, %", values: [96.666, null], total: 96.5, is_margin: true },
];
const pnl = (groups: unknown[]) => ({ periods: ["2025-01", "2025-02"], groups, derived });

async function openTab(groups: unknown[]) {
  shell.answer("dds_get_pnl", pnl(groups));
  renderPageAt("/finances", PnlTab);
  await screen.findByText("Отчёт о прибылях и убытках (P&L)");
}

const rowOf = (text: string) => screen.getByText(text).closest("tr")!;
const cells = (row: HTMLElement) => Array.from(row.querySelectorAll("td")).map((cell) => plain(cell.textContent));

describe("PnlTab", () => {
  it("loads the current year by month and draws groups, derived rows and no separator without reference groups", async () => {
    await openTab([revenue, variable]);
    const year = presetPeriod("year");
    expect(shell.callsOf("dds_get_pnl")).toEqual([{ dateFrom: year.from, dateTo: year.to, groupBy: "month" }]);
    expect(Array.from(document.querySelectorAll("th")).map((th) => th.textContent)).toEqual(["Статья", "Янв 25", "Фев 25", "Итого"]);
    expect(cells(rowOf("Выручка"))).toEqual(["▼ Выручка", "15K", "—", "15K"]);
    expect(cells(rowOf("Маржа, %"))).toEqual(["Маржа, %", "96,7%", "—", "96,5%"]);
    expect(rowOf("Чистая прибыль").querySelectorAll("td")[2].className).toMatch(/bad/);
    expect(screen.getByText("Без категории").tagName).toBe("I");
    expect(screen.queryByText("Справочно — не входит в прибыль")).toBeNull();
  });

  it("puts financing groups under the separator, after the derived rows", async () => {
    await openTab([revenue, financing]);
    const separator = rowOf("Справочно — не входит в прибыль");
    expect(separator.querySelector("td")!.getAttribute("colspan")).toBe("4");
    const order = screen.getAllByText(/^(Выручка|Чистая прибыль|Справочно — не входит в прибыль|Финансирование)$/).map((node) => node.textContent);
    expect(order).toEqual(["Выручка", "Чистая прибыль", "Справочно — не входит в прибыль", "Финансирование"]);
    fireEvent.click(within(rowOf("Финансирование")).getByText("▶"));
    expect(cells(rowOf("— нет операций —"))).toEqual(["— нет операций —", "—", "—", "—"]);
  });

  it("collapses a group with its toggle without opening a drill-down", async () => {
    await openTab([revenue]);
    expect(screen.getByText("↳ Продажи WB")).toBeTruthy();
    fireEvent.click(within(rowOf("Выручка")).getByText("▼"));
    expect(screen.queryByText("↳ Продажи WB")).toBeNull();
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("drills into a period cell of a category with only the four filter keys", async () => {
    shell.answer("dds_list_transactions", [
      tx({ direction: "income", amount: 1000, category_id: 10 }),
      tx({ direction: "income", amount: 500, category_id: 10 }),
    ]);
    await openTab([revenue]);
    fireEvent.click(rowOf("↳ Продажи WB").querySelectorAll("td")[1]);
    const dialog = await screen.findByRole("dialog");
    expect(shell.callsOf("dds_list_transactions")).toEqual([
      { filter: { date_from: "2025-01-01", date_to: "2025-01-31", direction: "income", category_id: 10 } },
    ]);
    expect(within(dialog).getByRole("heading").textContent).toBe("Продажи WB · Янв 25");
    await waitFor(() =>
      expect(plain(within(dialog).getByTestId("drilldown-line").textContent)).toBe(
        "Период: 2025-01-01 — 2025-01-31 • Операций: 2 • Поступления: 1 500,00 ₽",
      ),
    );
  });

  it("drills into the uncategorised expense line: only expenses without a category", async () => {
    shell.answer("dds_list_transactions", [
      tx({ direction: "expense", amount: 200, category_id: null, description: "без статьи" }),
      tx({ direction: "expense", amount: 300, category_id: 21, description: "логистика" }),
      tx({ direction: "income", amount: 50, category_id: null, description: "приход" }),
    ]);
    await openTab([variable]);
    fireEvent.click(rowOf("Без категории").querySelectorAll("td")[3]);
    const dialog = await screen.findByRole("dialog");
    await within(dialog).findByText("без статьи");
    expect(within(dialog).queryByText("логистика")).toBeNull();
    expect(within(dialog).queryByText("приход")).toBeNull();
    const year = presetPeriod("year");
    expect(shell.callsOf("dds_list_transactions")).toEqual([{ filter: { date_from: year.from, date_to: year.to, direction: "expense", category_id: null } }]);
    expect(within(dialog).getByRole("heading").textContent).toBe("Без категории · за период");
    expect(plain(within(dialog).getByTestId("drilldown-line").textContent)).toBe(
      `Период: ${year.from} — ${year.to} • Операций: 1 • Списания: 200,00 ₽`,
    );
  });

  it("drills into a group cell over the group's categories and says when nothing is left", async () => {
    shell.answer("dds_list_transactions", [tx({ direction: "expense", category_id: 99 })]);
    await openTab([variable]);
    fireEvent.click(rowOf("Переменные").querySelectorAll("td")[2]);
    const dialog = await screen.findByRole("dialog");
    expect(await within(dialog).findByText("Нет операций")).toBeTruthy();
    expect(within(dialog).getByRole("heading").textContent).toBe("Переменные · Фев 25");
    expect(shell.callsOf("dds_list_transactions")[0]).toEqual({ filter: { date_from: "2025-02-01", date_to: "2025-02-28", direction: "expense", category_id: null } });
    fireEvent.click(within(dialog).getByText("Закрыть"));
    await settle();
    expect(screen.queryByRole("dialog")).toBeNull();
  });
});
