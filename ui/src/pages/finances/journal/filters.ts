// The journal's filter inputs (all text, empty meaning "any") as the list command's filter, and
// the summary over every matching operation, which the native side counts and sums.
import { NO_FILTER, type DdsTransactionFilter } from "../shared/types";

export interface FilterInputs {
  dateFrom: string;
  dateTo: string;
  direction: string;
  accountId: string;
  categoryId: string;
  counterpartyId: string;
  search: string;
}

export const EMPTY_INPUTS: FilterInputs = {
  dateFrom: "",
  dateTo: "",
  direction: "",
  accountId: "",
  categoryId: "",
  counterpartyId: "",
  search: "",
};

const text = (value: string): string | null => (value === "" ? null : value);
const id = (value: string): number | null => (value === "" ? null : Number(value));

/** Every key is sent; `limit` and `offset` stay null here, and a page's read sets its limit. */
export function transactionFilter(inputs: FilterInputs): DdsTransactionFilter {
  return {
    ...NO_FILTER,
    date_from: text(inputs.dateFrom),
    date_to: text(inputs.dateTo),
    direction: text(inputs.direction),
    account_id: id(inputs.accountId),
    category_id: id(inputs.categoryId),
    counterparty_id: id(inputs.counterpartyId),
    search: text(inputs.search),
  };
}

/** What `dds_journal_totals` answers for a filter: every matching operation, whatever page is shown. */
export interface JournalTotals {
  count: number;
  income: number;
  expense: number;
}

export const NO_TOTALS: JournalTotals = { count: 0, income: 0, expense: 0 };

export interface JournalSummary extends JournalTotals {
  balance: number;
}

/** Transfers count as operations and in no sum. */
export const journalSummary = (totals: JournalTotals): JournalSummary => ({ ...totals, balance: totals.income - totals.expense });
