// The profit-and-loss tab's derived cells.
import { describe, expect, it } from "vitest";
import { derivedCell } from "../../../../src/pages/finances/pnl/pnl";
import { plain } from "../ledger_fixtures";

describe("derived cells", () => {
  it.each([
    [12.345, true, "12,3%", "good"],
    [null, true, "—", "secondary"],
    [0.005, false, "—", "secondary"],
    [-5000, false, "\u22125 000", "bad"],
  ])("%s (margin %s) reads %s", (value, margin, text, tone) => {
    const cell = derivedCell(value, margin);
    expect([plain(cell.text), cell.tone]).toEqual([text, tone]);
  });
});
