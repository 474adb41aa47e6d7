// The bank statement preview, kept on the native side and read a page of rows at a time, and the
// choices sent with its import: the category the user chose for a row's position (the placeholder
// meaning none), the others keeping the suggested one.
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

/** What `dds_preview_statement` answers: the preview's figures, its id and its first rows. */
export interface StatementPreview {
  preview_id: string;
  transactions: DdsParsedTransaction[];
  total: number;
  new_count: number;
  duplicate_count: number;
  unknown_counterparties: string[];
  classified_count: number;
  raw_ref_sha: string | null;
}

/** Rows read a page at a time, this many a page. */
export const STATEMENT_PAGE_SIZE = 200;

/** The pages that hold the rows `first` … `last − 1`. */
export function pagesOf(first: number, last: number): number[] {
  if (last <= first) return [];
  const pages: number[] = [];
  for (let page = Math.floor(first / STATEMENT_PAGE_SIZE); page <= Math.floor((last - 1) / STATEMENT_PAGE_SIZE); page++) pages.push(page);
  return pages;
}

/** Position → the category chosen for that row (null: the placeholder). */
export type CategoryChoices = Map<number, number | null>;

export const categoryOf = (tx: DdsParsedTransaction, position: number, chosen: CategoryChoices) =>
  chosen.has(position) ? chosen.get(position)! : tx.suggested_category_id;

/** The choices as the import takes them; the native side applies them to the rows that are not duplicates. */
export const choicesToSend = (chosen: CategoryChoices) =>
  [...chosen].map(([position, category_id]) => ({ position, category_id }));

/** "Новые контрагенты" names: the first ten, and how many more. */
export function unknownNames(names: string[]): string {
  const shown = names.slice(0, 10).join(", ");
  return names.length > 10 ? `${shown} и ещё ${names.length - 10}` : shown;
}
