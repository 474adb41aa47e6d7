// The finances page's frame: the tab from the address, tab switching and unmounting.
import { fireEvent, screen, waitFor } from "@solidjs/testing-library";
import { beforeEach, describe, expect, it, vi } from "vitest";
import FinancesPage from "../../../src/pages/finances/FinancesPage";
import { FakeShell } from "../../support/fake_shell";
import { currentAddress, renderPageAt } from "../../support/render_app";
import { fakeChartLibrary, ledgerShell, tx } from "./ledger_fixtures";

vi.mock("../../../src/shared/charts/charts", async (original) => ({
  ...(await original<object>()),
  loadCharts: async () => fakeChartLibrary,
}));

const current = ledgerShell();
let shell: FakeShell;
beforeEach(() => {
  shell = current();
});

const selectedTab = () => screen.getAllByRole("tab").find((tab) => tab.getAttribute("aria-selected") === "true")?.textContent;

describe("FinancesPage", () => {
  it.each([
    ["/finances?tab=journal", "Журнал", "dds_journal_page"],
    ["/finances?tab=refs", "Справочники", "dds_get_accounts"],
    ["/finances?tab=nonsense", "Обзор", "dds_get_overview"],
    ["/finances", "Обзор", "dds_get_overview"],
  ])("%s opens %s", async (address, label, command) => {
    renderPageAt(address, FinancesPage);
    expect(selectedTab()).toBe(label);
    await waitFor(() => expect(shell.count(command)).toBe(1));
  });

  it("lists the seven tabs and keeps the address when one is chosen", () => {
    renderPageAt("/finances?tab=journal", FinancesPage);
    expect(screen.getAllByRole("tab").map((tab) => tab.textContent)).toEqual([
      "Обзор",
      "P&L",
      "По счетам",
      "Журнал",
      "💰 Кассовый мост",
      "Импорт",
      "Справочники",
    ]);
    fireEvent.click(screen.getByRole("tab", { name: "P&L" }));
    expect(selectedTab()).toBe("P&L");
    expect(currentAddress()).toBe("/finances?tab=journal");
  });

  it("unmounts the journal when another tab is shown, so it comes back without its filters", async () => {
    shell.answer("dds_journal_page", [tx({ description: "Аренда офиса" })]);
    renderPageAt("/finances?tab=journal", FinancesPage);
    await screen.findByText("Аренда офиса");
    fireEvent.input(screen.getByPlaceholderText("по назначению / контрагенту"), { target: { value: "аренда" } });
    fireEvent.click(screen.getByRole("tab", { name: "Обзор" }));
    expect(screen.queryByText("Аренда офиса")).toBeNull();
    fireEvent.click(screen.getByRole("tab", { name: "Журнал" }));
    await waitFor(() => expect(shell.count("dds_journal_page")).toBe(2));
    expect((screen.getByPlaceholderText("по назначению / контрагенту") as HTMLInputElement).value).toBe("");
    expect(shell.count("dds_get_accounts")).toBe(2);
  });

  it("opens the cash bridge from its address", () => {
    renderPageAt("/finances?tab=cashbridge", FinancesPage);
    expect(screen.getByText("Загрузка кассового моста…")).toBeTruthy();
  });
});
