// The anti-fraud orders grouped by week.
import { describe, expect, it } from "vitest";
import { antifraudWeeks } from "../../../../src/pages/monitoring/compliance/antifraudWeeks";
import { antifraudModel } from "../../../../src/pages/monitoring/compliance/tables/antifraud";
import type { Cell } from "../../../../src/pages/monitoring/compliance/tables/model";
import { antifraudOrder } from "./records";

const NBSP = "\u00a0";

/** A row's cells as text; a deduction's swap pair as "old → new". */
const texts = (cells: Cell[]) => cells.map((cell) => ("text" in cell ? cell.text : `${cell.swapOld} → ${cell.swapNew}`));

describe("anti-fraud weeks", () => {
  const week = (dateFrom: string, dateTo: string, sums: number[]) =>
    sums.map((sum, index) => antifraudOrder({ nm_id: index + 1, sum, date_from: dateFrom, date_to: dateTo }));

  it("groups orders by week, the later week first, with the withholding over 100 000 ₽", () => {
    const orders = [...week("2025-03-03", "2025-03-09", [60_000, 40_000]), ...week("2025-03-10", "2025-03-16", [50_000])];
    expect(antifraudWeeks(orders).map((w) => [w.date_to, w.total, w.count])).toEqual([
      ["2025-03-16", 50_000, 1],
      ["2025-03-09", 100_000, 2],
    ]);
    const rows = antifraudModel(orders).rows.map((row) => texts(row.cells));
    expect(rows).toEqual([
      ["10.03.2025 — 16.03.2025", "1", `50${NBSP}000`, "0", "⚠️ Близко к порогу"],
      ["03.03.2025 — 09.03.2025", "2", `100${NBSP}000`, `~30${NBSP}000`, "🚨 Удержание"],
    ]);
    expect(texts(antifraudModel(week("2025-03-10", "2025-03-16", [49_999])).rows[0].cells)[4]).toBe("✓ Норма");
  });
});
