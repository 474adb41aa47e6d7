// The finance page's seven tabs; the address's `tab` picks the first one shown.
export const FINANCE_TABS = [
  { key: "overview", label: "Обзор" },
  { key: "pnl", label: "P&L" },
  { key: "accounts", label: "По счетам" },
  { key: "journal", label: "Журнал" },
  { key: "cashbridge", label: "💰 Кассовый мост" },
  { key: "import", label: "Импорт" },
  { key: "refs", label: "Справочники" },
] as const;

export type FinanceTab = (typeof FINANCE_TABS)[number]["key"];

export function initialTab(query: string | string[] | undefined): FinanceTab {
  const value = Array.isArray(query) ? query[0] : query;
  return FINANCE_TABS.find((tab) => tab.key === value)?.key ?? "overview";
}
