// The bank statement preview, and the rows sent for import: the non-duplicates, each with the
// category the user chose for it (the placeholder meaning none) or the suggested one.
import type { Row } from "../../../api/commands/types";

export const BANKS = [
  { key: "tochka", label: "Точка Банк" },
  { key: "sber", label: "Сбер Бизнес" },
  { key: "alfa", label: "Альфа Бизнес" },
  { key: "tinkoff", label: "Т-Банк (Тинькофф)" },
] as const;

export type BankKey = (typeof BANKS)[number]["key"];

export type DdsParsedTransaction = Row & {
  date: string;
  direction: "income" | "expense";
  amount: number;
  description: string;
  counterparty_name: string | null;
  counterparty_inn: string | null;
  doc_number: string | null;
  import_hash: string;
  is_duplicate: boolean;
  suggested_category_id: number | null;
  suggested_counterparty_id: number | null;
};

export interface StatementPreview {
  transactions: DdsParsedTransaction[];
  total: number;
  new_count: number;
  duplicate_count: number;
  unknown_counterparties: string[];
  classified_count: number;
  raw_ref_sha: string | null;
}

/** Position → the category chosen for that row (null: the placeholder). */
export type CategoryChoices = Map<number, number | null>;

export const categoryOf = (tx: DdsParsedTransaction, position: number, chosen: CategoryChoices) =>
  chosen.has(position) ? chosen.get(position)! : tx.suggested_category_id;

export function rowsToImport(preview: StatementPreview, chosen: CategoryChoices): DdsParsedTransaction[] {
  return preview.transactions.flatMap((tx, position) =>
    tx.is_duplicate ? [] : [{ ...tx, suggested_category_id: categoryOf(tx, position, chosen) }],
  );
}

/** "Новые контрагенты" names: the first ten, and how many more. */
export function unknownNames(names: string[]): string {
  const shown = names.slice(0, 10).join(", ");
  return names.length > 10 ? `${shown} и ещё ${names.length - 10}` : shown;
}
