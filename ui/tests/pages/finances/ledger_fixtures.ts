// Small ledger answers for the finance page's tests.
import { cleanup } from "@solidjs/testing-library";
import { afterEach, beforeEach, vi } from "vitest";
import type { DdsAccountRow, DdsCategoryRow, DdsCounterpartyRow } from "../../../src/pages/finances/shared/types";
import { FakeShell } from "../../support/fake_shell";

import { drawnCharts } from "../../support/fake_charts";
export { drawnCharts, fakeChartLibrary } from "../../support/fake_charts";

export const accounts: DdsAccountRow[] = [
  { id: 1, name: "Расчётный счёт", account_num: "40702810", bank_bic: "044525225", acc_type: "bank", sort_order: 10, is_active: true },
  { id: 2, name: "Касса", account_num: null, bank_bic: null, acc_type: "cash", sort_order: 20, is_active: true },
  { id: 3, name: "Старый счёт", account_num: null, bank_bic: null, acc_type: "bank", sort_order: 30, is_active: false },
];

export const categories: DdsCategoryRow[] = [
  { id: 10, parent_id: null, name: "Выручка", flow_type: "income", pnl_group: "Revenue", sort_order: 10 },
  { id: 20, parent_id: null, name: "Переменные", flow_type: "expense", pnl_group: "Variable", sort_order: 20 },
  { id: 21, parent_id: 20, name: "Логистика", flow_type: null, pnl_group: null, sort_order: 10 },
  { id: 22, parent_id: 20, name: "Реклама", flow_type: "expense", pnl_group: null, sort_order: 20 },
];

export const counterparties: DdsCounterpartyRow[] = [
  { id: 7, name: "ООО Ромашка", inn: "7707083893", cp_type: "supplier", default_category_id: 21 },
  { id: 8, name: "Вайлдберриз", inn: "7721546864", cp_type: "customer", default_category_id: null },
];

let nextTx = 1000;
export function tx(fields: Record<string, unknown> = {}) {
  return {
    id: nextTx++,
    date: "2025-03-10",
    direction: "expense",
    amount: 100,
    account_id: 1,
    to_account_id: null,
    category_id: null,
    counterparty_id: null,
    description: "Оплата",
    payment_status: "paid",
    expected_date: null,
    doc_number: null,
    comment: null,
    source: "manual",
    import_hash: null,
    created_at: "2025-03-10T10:00:00Z",
    account_name: "Расчётный счёт",
    to_account_name: null,
    category_name: null,
    counterparty_name: null,
    ...fields,
  };
}

export function overview(fields: Record<string, unknown> = {}) {
  return {
    kpi: { balance: 1_250_000, income: 12_345, expense: 80, net: 999, balance_prev: 0.005, income_prev: 10_000, expense_prev: 100, net_prev: null },
    sparkline_balance: [1, 2, 3],
    sparkline_income: [5],
    sparkline_expense: [],
    sparkline_net: [1, -1],
    timeseries: [{ bucket: "2025-01", income: 100, expense: 50, net: 50, cumulative_balance: 50 }],
    expense_by_category: [{ category_name: "Логистика", amount: 12_600, percent: 100 }],
    top_counterparties: [{ name: "ООО Ромашка", income: 0, expense: 500 }],
    receivables: { amount: 1500, count: 2 },
    payables: { amount: 300, count: 1 },
    prev_from: "2024-10-01",
    prev_to: "2024-12-31",
    ...fields,
  };
}

/** Every ledger read answers something small; tests replace what they look at. */
export function answerLedger(shell: FakeShell): void {
  shell.answer("dds_get_accounts", accounts);
  shell.answer("dds_get_categories", categories);
  shell.answer("dds_get_counterparties", counterparties);
  shell.answer("dds_get_mapping_rules", []);
  shell.answer("dds_list_transactions", []);
  shell.answer("dds_journal_page", []);
  shell.answer("dds_journal_totals", { count: 0, income: 0, expense: 0 });
  shell.answer("dds_get_overview", overview());
  shell.answer("dds_get_open_amounts", { receivables: [], payables: [] });
  shell.answer("dds_get_pnl", { periods: [], groups: [], derived: [] });
  shell.answer("dds_get_accounts_overview", { accounts: [], total_balance_operating: 0, total_balance_funds: 0, total_balance: 0 });
}

/** Answers every confirmation with `answer` and records the texts asked. */
export function confirmWith(answer: boolean): string[] {
  const asked: string[] = [];
  vi.spyOn(window, "confirm").mockImplementation((text?: string) => {
    asked.push(String(text));
    return answer;
  });
  return asked;
}

/** A fresh fake shell with the ledger answers for each test, and the page torn down after it. */
export function ledgerShell(): () => FakeShell {
  let shell: FakeShell;
  beforeEach(() => {
    shell = new FakeShell();
    answerLedger(shell);
    drawnCharts.options.length = 0;
  });
  afterEach(() => {
    cleanup();
    vi.restoreAllMocks();
  });
  return () => shell;
}

/** Intl groups ru-RU thousands with a no-break space; the tests write an ordinary blank. */
export const plain = (text: string | null | undefined): string => (text ?? "").replace(/\u00a0/g, " ");
