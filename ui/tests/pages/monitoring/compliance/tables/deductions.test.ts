// The deductions' table: the swap cell and the detail's title.
import { describe, expect, it } from "vitest";
import { deductionsModel, swapCell } from "../../../../../src/pages/monitoring/compliance/tables/deductions";
import { deduction } from "../records";

describe("the record tables", () => {
  it.each([
    [{}, { swapOld: "красный", swapNew: "синий" }],
    [{ old_color: null, old_size: "42" }, { swapOld: "42", swapNew: "синий" }],
    [{ old_color: null, old_size: "42", new_color: null, new_size: null, new_sku: "200" }, { swapOld: "42", swapNew: "200" }],
    [{ old_color: null, old_size: "42", new_color: null }, { swapOld: "42", swapNew: "?" }],
    [{ old_color: null }, { text: "—" }],
  ])("a deduction %j swaps %j", (fields, cell) => expect(swapCell(deduction(fields))).toEqual(cell));

  it("titles a deduction by its kind, or as a swap when it has none", () => {
    expect(deductionsModel([deduction()]).rows[0].detail().title).toBe("Удержание Подмена товара: 500 ₽");
    expect(deductionsModel([deduction({ bonus_type: null })]).rows[0].detail().title).toBe("Удержание (подмена): 500 ₽");
  });
});
