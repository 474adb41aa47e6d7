// Turning the data rows of a sheet into ledger rows, or quarantining the rows that cannot be read.
import { readNumber } from "../../../../shared/numbers";
import { cellText, isBlankCell, isBlankLine, type Cell } from "../../../../shared/sheet";
import type { AmountMode, LedgerField, Mapping } from "./fields";
import { parseDate } from "./parseDate";
import type { Reconciliation } from "./reconcile";

export type ImportDirection = "income" | "expense" | "transfer";

export type DdsImportRow = {
  date: string;
  direction: ImportDirection;
  amount: number;
  description: string;
  account_id: number | null;
  to_account_id: number | null;
  category_id: number | null;
  counterparty_id: number | null;
  expected_date: string | null;
  payment_status: "paid" | "pending";
  doc_number: string | null;
};

export interface QuarantinedRow {
  rowNumber: number;
  reason: string;
  sample: string;
}

export interface BuiltRows {
  rows: DdsImportRow[];
  quarantine: QuarantinedRow[];
}

const TRANSFER_WORDS = ["перевод", "между счет", "transfer"];

/** The direction a type text names, or null. */
export function directionOfText(text: string): ImportDirection | null {
  const t = text.toLowerCase();
  if (t === "") return null;
  if (t.includes("перевод") || t.includes("transfer")) return "transfer";
  if (["расход", "списан", "выплат", "debit", "expense"].some((w) => t.includes(w))) return "expense";
  if (["приход", "поступл", "доход", "credit", "income"].some((w) => t.includes(w))) return "income";
  return null;
}

const SAMPLE_WORDS: [LedgerField, string][] = [
  ["date", "дата"],
  ["expected_date", "ожид"],
  ["amount", "сумма"],
  ["income", "приход"],
  ["expense", "расход"],
  ["category", "статья"],
  ["counterparty", "контрагент"],
  ["description", "назнач"],
];

/** The ledger rows of the lines under the header, and the lines quarantined, each named by its line
 * in the file: the grid keeps the file's blank lines (row i is line i + 1), and skips them here. */
export function buildRows(grid: Cell[][], headerIndex: number, mode: AmountMode, mapping: Mapping, refs: Reconciliation): BuiltRows {
  const rows: DdsImportRow[] = [];
  const quarantine: QuarantinedRow[] = [];
  const data = grid.slice(headerIndex + 1);
  data.forEach((line, position) => {
    const cell = (field: LedgerField) => {
      const column = mapping[field];
      return column == null ? null : (line[column] ?? null);
    };
    const text = (field: LedgerField) => cellText(cell(field)).trim();
    if (isBlankLine(line)) return;
    const amountFields: LedgerField[] = mode === "split" ? ["income", "expense"] : ["amount"];
    if ([...(["date", "expected_date"] as LedgerField[]), ...amountFields].every((field) => isBlankCell(cell(field)))) return;
    const rowNumber = headerIndex + 2 + position;
    const reject = (reason: string) => {
      const items = SAMPLE_WORDS.filter(([field]) => text(field) !== "").map(([field, word]) => `${word}: ${text(field)}`);
      quarantine.push({ rowNumber, reason, sample: items.length > 0 ? items.slice(0, 4).join(" · ") : "(пусто)" });
    };

    const paid = parseDate(cell("date"));
    const expected = paid ? null : parseDate(cell("expected_date"));
    const date = paid ?? expected;
    if (!date) return reject("не распознана дата");

    const read = readAmount(mode, cell, text);
    if ("reason" in read) return reject(read.reason);
    let direction = read.direction;
    const typeText = `${text("direction")} ${text("category")}`.toLowerCase();
    if (TRANSFER_WORDS.some((word) => typeText.includes(word))) direction = "transfer";

    const idOf = (map: Map<string, number | null>, field: LedgerField) => map.get(text(field)) ?? null;
    let accountId = idOf(refs.accounts, "account");
    let toAccountId = idOf(refs.accounts, "to_account");
    // A transfer row with only an account and a positive amount is the receiving leg.
    if (direction === "transfer" && toAccountId === null && accountId !== null && read.signed > 0) {
      toAccountId = accountId;
      accountId = null;
    }
    rows.push({
      date,
      direction,
      amount: read.amount,
      description: text("description"),
      account_id: accountId,
      to_account_id: toAccountId,
      category_id: idOf(refs.categories, "category"),
      counterparty_id: idOf(refs.counterparties, "counterparty"),
      expected_date: expected,
      payment_status: paid ? "paid" : "pending",
      doc_number: text("doc_number") || null,
    });
  });
  return { rows, quarantine };
}

type AmountRead = { direction: ImportDirection; amount: number; signed: number } | { reason: string };

function readAmount(mode: AmountMode, cell: (field: LedgerField) => Cell, text: (field: LedgerField) => string): AmountRead {
  if (mode === "split") {
    const income = readNumber(cell("income"));
    const expense = readNumber(cell("expense"));
    // A cell that holds something other than a number refuses the row rather than count as empty.
    if (income === null && !isBlankCell(cell("income"))) return { reason: "не распознан приход" };
    if (expense === null && !isBlankCell(cell("expense"))) return { reason: "не распознан расход" };
    if (income !== null && income !== 0) return { direction: "income", amount: Math.abs(income), signed: Math.abs(income) };
    if (expense !== null && expense !== 0) return { direction: "expense", amount: Math.abs(expense), signed: -Math.abs(expense) };
    return { reason: "приход и расход пусты" };
  }
  const value = readNumber(cell("amount"));
  if (value === null) return { reason: "не распознана сумма" };
  if (mode === "signed") return { direction: value < 0 ? "expense" : "income", amount: Math.abs(value), signed: value };
  const direction = directionOfText(text("direction"));
  if (!direction) return { reason: "не распознан тип операции" };
  return { direction, amount: Math.abs(value), signed: direction === "expense" ? -Math.abs(value) : Math.abs(value) };
}
