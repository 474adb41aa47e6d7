// The spreadsheet wizard's rows built from the mapped columns.
import { describe, expect, it } from "vitest";
import type { Cell } from "../../../../../src/shared/sheet";
import { buildRows } from "../../../../../src/pages/finances/import/wizard/buildRows";
import type { AmountMode, Mapping } from "../../../../../src/pages/finances/import/wizard/fields";
import { type Reconciliation } from "../../../../../src/pages/finances/import/wizard/reconcile";

const NO_REFS: Reconciliation = { accounts: new Map(), categories: new Map(), counterparties: new Map() };

function build(mode: AmountMode, mapping: Mapping, data: Cell[][], refs = NO_REFS) {
  return buildRows([["header"], ...data], 0, mode, mapping, refs);
}

describe("building rows", () => {
  const signed: Mapping = { date: 0, amount: 1, category: 2, account: 3, description: 4 };

  it("reads a signed amount, and quarantines a cell without digits with its sample", () => {
    const { rows, quarantine } = build("signed", signed, [
      ["05.03.2024", "-1 234,50", null, null, "Аренда"],
      ["06.03.2024", "сумма?", "Аренда", null, "Офис"],
    ]);
    expect(rows).toEqual([
      {
        date: "2024-03-05",
        direction: "expense",
        amount: 1234.5,
        description: "Аренда",
        account_id: null,
        to_account_id: null,
        category_id: null,
        counterparty_id: null,
        expected_date: null,
        payment_status: "paid",
        doc_number: null,
      },
    ]);
    expect(quarantine).toEqual([{ rowNumber: 3, reason: "не распознана сумма", sample: "дата: 06.03.2024 · сумма: сумма? · статья: Аренда · назнач: Офис" }]);
  });

  it("takes the split amount that is not 0, or quarantines both empty", () => {
    const split: Mapping = { date: 0, income: 1, expense: 2 };
    const { rows, quarantine } = build("split", split, [
      ["05.03.2024", 0, 300],
      ["05.03.2024", "", null],
      ["05.03.2024", "1 000", 5],
    ]);
    expect(rows.map((r) => [r.direction, r.amount])).toEqual([
      ["expense", 300],
      ["income", 1000],
    ]);
    expect(quarantine.map((q) => [q.rowNumber, q.reason])).toEqual([[3, "приход и расход пусты"]]);
  });

  it("reads the type column, and quarantines an unknown type", () => {
    const typed: Mapping = { date: 0, amount: 1, direction: 2 };
    const { rows, quarantine } = build("direction_col", typed, [
      ["05.03.2024", "-50", "Поступление"],
      ["05.03.2024", "70", "Списание"],
      ["05.03.2024", "70", "???"],
    ]);
    expect(rows.map((r) => [r.direction, r.amount])).toEqual([
      ["income", 50],
      ["expense", 70],
    ]);
    expect(quarantine[0].reason).toBe("не распознан тип операции");
  });

  it("imports a row with only an expected date as pending, and a paid date wins", () => {
    const mapping: Mapping = { date: 0, expected_date: 1, amount: 2 };
    const { rows, quarantine } = build("signed", mapping, [
      [null, "10.03.2024", 100],
      ["05.03.2024", "10.03.2024", 100],
      ["не дата", null, 100],
    ]);
    expect(rows.map((r) => [r.date, r.expected_date, r.payment_status])).toEqual([
      ["2024-03-10", "2024-03-10", "pending"],
      ["2024-03-05", null, "paid"],
    ]);
    expect(quarantine.map((q) => q.reason)).toEqual(["не распознана дата"]);
  });

  it("makes a transfer's only account the receiver when the amount is positive", () => {
    const refs: Reconciliation = { ...NO_REFS, accounts: new Map([["Касса", 2]]) };
    const { rows } = build(
      "signed",
      signed,
      [
        ["05.03.2024", "500", "Перевод между счетами", "Касса", ""],
        ["05.03.2024", "-500", "Перевод", "Касса", ""],
      ],
      refs,
    );
    expect(rows.map((r) => [r.direction, r.account_id, r.to_account_id])).toEqual([
      ["transfer", null, 2],
      ["transfer", 2, null],
    ]);
  });

  it("skips blank and dateless amountless rows without quarantine; row numbers count grid rows", () => {
    const { rows, quarantine } = build("signed", signed, [
      [null, "  ", null],
      [null, null, "Только статья"],
      ["x", 1],
    ]);
    expect(rows).toEqual([]);
    expect(quarantine.map((q) => q.rowNumber)).toEqual([4]);
  });
});
