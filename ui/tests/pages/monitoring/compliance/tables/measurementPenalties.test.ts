// The measurement penalties' table: cells and detail.
import { describe, expect, it } from "vitest";
import { measurementPenaltiesModel } from "../../../../../src/pages/monitoring/compliance/tables/measurementPenalties";
import type { Cell } from "../../../../../src/pages/monitoring/compliance/tables/model";
import { penalty } from "../records";

const NBSP = "\u00a0";
const MINUS = "\u2212";
/** A row's cells as text; a deduction's swap pair as "old → new". */
const texts = (cells: Cell[]) => cells.map((cell) => ("text" in cell ? cell.text : `${cell.swapOld} → ${cell.swapNew}`));

describe("the record tables", () => {
  it("writes a penalty's cells and its detail, with dashes for what is missing", () => {
    const [row] = measurementPenaltiesModel([penalty()]).rows;
    expect(texts(row.cells)).toEqual(["20.03.2025", "12345678", "Кружки", "37%", `${MINUS}1${NBSP}235`, "✓ подтверждён"]);
    expect(row.detail().title).toBe(`Штраф за габариты: 1${NBSP}235 ₽`);
    expect(row.detail().rows).toContainEqual(["Замер: Ш×Д×В (см)", "20 × 30 × 7"]);

    const bare = measurementPenaltiesModel([penalty({ prc_over: null, is_valid: null, width: null, subject_name: null })]).rows[0];
    expect(texts(bare.cells)).toEqual(["20.03.2025", "12345678", "—", "—", `${MINUS}1${NBSP}235`, "—"]);
    expect(bare.detail().rows).toEqual(
      expect.arrayContaining([
        ["Разница в габаритах", "—"],
        ["Замер: Ш×Д×В (см)", "? × 30 × 7"],
        ["Сторно", "—"],
        ["Подтверждён?", "—"],
      ]),
    );
    expect(bare.cells[5]).toEqual({ text: "—", style: "statusUnknown" });
  });
});
