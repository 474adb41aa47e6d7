// How the settings read numbers that the user typed or a spreadsheet held: by the one reading of
// shared/numbers. A typed field holds its number or nothing, and says why it holds nothing; an
// import cell tells an empty cell from one that holds no number, so that the import can skip the
// first and refuse the second.
import { readId, readNumber } from "../../shared/numbers";
import { isBlankCell, type Cell } from "../../shared/sheet";

/** A typed field's number, or the words shown beside the field for why it holds none. */
export type TypedNumber = { value: number } | { refused: string };

export interface NumberRule {
  /** A value below zero is refused (a cost price). */
  atLeastZero?: boolean;
}

/** A typed number ("1 500,50" is 1500.5, "1,5" is 1.5); empty, unreadable or against the rule
 * is refused, never read as 0. */
export function typedNumber(text: string, rule: NumberRule = {}): TypedNumber {
  const written = text.trim();
  if (written === "") return { refused: "Введите число" };
  const value = readNumber(written);
  if (value === null) return { refused: `Неверное число: «${written}»` };
  if (rule.atLeastZero && value < 0) return { refused: "Не может быть меньше нуля" };
  return { value };
}

/** An import cell's number, null when the cell is empty, "malformed" when it holds no number. */
export type CellNumber = number | null | "malformed";

/** A cell read as a number ("1 500,50" is 1500.5). */
export const cellDecimal = (cell: Cell | undefined): CellNumber => (isBlankCell(cell) ? null : (readNumber(cell) ?? "malformed"));

/** A cell read as an id ("123 456 789" is 123456789; "12,5" or "-3" is malformed). */
export const cellId = (cell: Cell | undefined): CellNumber => (isBlankCell(cell) ? null : (readId(cell) ?? "malformed"));
