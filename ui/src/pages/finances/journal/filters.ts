// The journal's filter inputs (all text, empty meaning "any") as the list command's filter, and
// the summary over the whole loaded list.
import { NO_FILTER, type DdsTransactionFilter, type DdsTransactionRow } from "../shared/types";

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

/** Every key is sent; `limit` and `offset` stay null, so the whole matching list comes back. */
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

export interface JournalSummary {
  count: number;
  income: number;
  expense: number;
  balance: number;
}

/** Transfers count as operations and in no sum. */
export function journalSummary(rows: DdsTransactionRow[]): JournalSummary {
  let income = 0;
  let expense = 0;
  for (const row of rows) {
    if (row.direction === "income") income += row.amount;
    else if (row.direction === "expense") expense += row.amount;
  }
  return { count: rows.length, income, expense, balance: income - expense };
}
