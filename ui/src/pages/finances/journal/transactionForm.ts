// The operation editor's form: its starting values, its checks in order, and the `tx` it saves.
import { localToday } from "../shared/period";
import type { DdsAccountRow, DdsTransactionRow } from "../shared/types";
import { readNumber } from "../../../shared/numbers";

export interface TransactionForm {
  date: string;
  direction: string;
  amount: string;
  accountId: number | null;
  toAccountId: number | null;
  categoryId: number | null;
  counterpartyId: number | null;
  docNumber: string;
  paymentStatus: string;
  expectedDate: string;
  description: string;
  comment: string;
}

export const PAYMENT_STATUSES: Record<string, string> = { paid: "Оплачено", pending: "Ожидается", planned: "Запланировано" };

/** A new operation starts as a paid expense of today on the first active account. */
export function initialForm(row: DdsTransactionRow | null, accounts: DdsAccountRow[], now: Date = new Date()): TransactionForm {
  if (row) {
    return {
      date: row.date ?? "",
      direction: row.direction,
      amount: String(row.amount ?? ""),
      accountId: row.account_id,
      toAccountId: row.to_account_id,
      categoryId: row.category_id,
      counterpartyId: row.counterparty_id,
      docNumber: row.doc_number ?? "",
      paymentStatus: row.payment_status || "paid",
      expectedDate: row.expected_date ?? "",
      description: row.description ?? "",
      comment: row.comment ?? "",
    };
  }
  return {
    date: localToday(now),
    direction: "expense",
    amount: "",
    accountId: accounts.find((account) => account.is_active)?.id ?? null,
    toAccountId: null,
    categoryId: null,
    counterpartyId: null,
    docNumber: "",
    paymentStatus: "paid",
    expectedDate: "",
    description: "",
    comment: "",
  };
}

/** The first failed check's text, or null. */
export function validateForm(form: TransactionForm): string | null {
  if (!form.date) return "Укажите дату";
  const amount = readNumber(form.amount);
  if (amount === null || !(amount > 0)) return "Укажите сумму больше 0";
  if (form.accountId === null) return "Выберите счёт";
  if (form.direction === "transfer") {
    if (form.toAccountId === null) return "Выберите счёт-получатель";
    if (form.toAccountId === form.accountId) return "Счёт-получатель должен отличаться от счёта-источника";
  }
  return null;
}

const orNull = (text: string): string | null => (text === "" ? null : text);

/** What `dds_save_transaction` gets: a loaded row keeps its other fields; a new one has no id. */
export function formTransaction(form: TransactionForm, row: DdsTransactionRow | null): Record<string, unknown> {
  const transfer = form.direction === "transfer";
  return {
    ...(row ?? {}),
    date: form.date,
    direction: form.direction,
    amount: readNumber(form.amount),
    account_id: form.accountId,
    to_account_id: transfer ? form.toAccountId : null,
    category_id: form.categoryId,
    counterparty_id: form.counterpartyId,
    description: form.description,
    payment_status: form.paymentStatus,
    expected_date: orNull(form.expectedDate),
    doc_number: orNull(form.docNumber),
    comment: orNull(form.comment),
    source: row?.source ?? "manual",
  };
}
