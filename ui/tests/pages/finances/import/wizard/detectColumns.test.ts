// The spreadsheet wizard's column detection.
import { describe, expect, it } from "vitest";
import { detectColumns } from "../../../../../src/pages/finances/import/wizard/detectColumns";

describe("column detection", () => {
  it.each([
    [["Дата ожидания", "Дата", "Сумма"], { expected_date: 0, date: 1, amount: 2 }],
    [["Дата", "Дата ожидания", "Сумма"], { expected_date: 1, date: 0, amount: 2 }],
    [["Счёт", "Счёт получателя", "Сумма"], { to_account: 1, account: 0 }],
    [["Счёт получателя", "Счёт"], { to_account: 0, account: 1 }],
    [[" СТАТЬЯ ", "Контрагент", "Назначение платежа", "№ док."], { category: 0, counterparty: 1, description: 2, doc_number: 3 }],
  ])("%j", (headers, expected) => expect(detectColumns(headers, "signed")).toMatchObject(expected));

  it("offers only the mode's fields and leaves the unmatched as none", () => {
    const split = detectColumns(["Дата", "Приход", "Расход", "Сумма"], "split");
    expect(split).toMatchObject({ date: 0, income: 1, expense: 2, direction: null });
    expect("amount" in split).toBe(false);
  });
});
