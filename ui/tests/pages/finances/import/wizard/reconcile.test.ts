// The spreadsheet wizard's reconciliation with the known accounts, categories and counterparties.
import { describe, expect, it } from "vitest";
import type { Cell } from "../../../../../src/shared/sheet";
import { reconcile } from "../../../../../src/pages/finances/import/wizard/reconcile";

describe("reconciliation", () => {
  it("collects the distinct values of both account columns, matched case-blind by name", () => {
    const data: Cell[][] = [
      ["Касса", "Расчётный счёт", "логистика"],
      ["касса ", "Касса", "Новая статья"],
      [null, "Касса", null],
    ];
    const found = reconcile(data, { account: 0, to_account: 1, category: 2 }, {
      accounts: [{ id: 2, name: "Касса " }],
      categories: [{ id: 21, name: "Логистика" }],
      counterparties: [],
    });
    expect([...found.accounts]).toEqual([
      ["касса", 2],
      ["Касса", 2],
      ["Расчётный счёт", null],
    ]);
    expect([...found.categories]).toEqual([
      ["логистика", 21],
      ["Новая статья", null],
    ]);
    expect(found.counterparties.size).toBe(0);
  });
});
