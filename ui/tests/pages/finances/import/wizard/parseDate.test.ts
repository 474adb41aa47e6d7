// The dates the spreadsheet wizard reads.
import { describe, expect, it } from "vitest";
import type { Cell } from "../../../../../src/shared/sheet";
import { parseDate } from "../../../../../src/pages/finances/import/wizard/parseDate";

describe("dates", () => {
  it.each<[Cell, string | null]>([
    ["05.03.24 10:00", "2024-03-05"],
    ["5/3/2024", "2024-03-05"],
    ["2024-3-5", "2024-03-05"],
    ["05.03.2024", "2024-03-05"],
    [" 5.3.24", "2024-03-05"],
    ["05.03.245", null],
    ["март", null],
    [45_000, null],
    [new Date(Date.UTC(2024, 2, 5)), "2024-03-05"],
    [null, null],
  ])("%j → %j", (cell, date) => expect(parseDate(cell)).toBe(date));
});
