// The finance page's money formats: compact in each style, signed, exact and by direction.
import { describe, expect, it } from "vitest";
import { signedAmount } from "../../../../src/pages/finances/shared/directions";
import { compactAmount, exactMoney, signedCompact, wholeMoney } from "../../../../src/pages/finances/shared/money";
import { plain } from "../ledger_fixtures";

describe("money formats", () => {
  it.each([
    [1_250_000, "kpi", "1,25 млн"],
    [12_345, "kpi", "12,3K"],
    [9_999, "kpi", "9 999"],
    [999, "kpi", "999"],
    [0.004, "kpi", "0"],
    [-12_345, "kpi", "\u221212,3K"],
    [1_500, "counterparty", "1,5 тыс."],
    [2_000_000, "counterparty", "2 млн"],
    [0.001, "openAmounts", "0"],
    [1_234_567, "openAmounts", "1,23 млн"],
    [0.004, "pnl", "—"],
    [-0.004, "pnl", "—"],
    [-25_000, "pnl", "\u221225K"],
    [0, "accounts", "0"],
  ] as const)("%s in the %s style reads %s", (value, style, text) => expect(plain(compactAmount(value, style))).toBe(text));

  it("signs compact amounts, exact amounts and list amounts with U+2212", () => {
    expect([signedCompact(0, "accounts"), signedCompact(50, "accounts"), signedCompact(-500, "counterparty")]).toEqual(["+0", "+50", "\u2212500"]);
    expect([exactMoney(1234.5), exactMoney(-0.5), exactMoney(-0.004)].map(plain)).toEqual(["1 234,50 ₽", "\u22120,50 ₽", "0,00 ₽"]);
    expect([signedAmount("income", 10), signedAmount("expense", 10), signedAmount("transfer", 10)]).toEqual(["+10,00", "\u221210,00", "10,00"]);
  });

  it("puts no sign before an amount that shows as zero: an empty total reads 0,00", () => {
    expect([signedAmount("expense", 0), signedAmount("income", 0), signedAmount("expense", 0.004)]).toEqual(["0,00", "0,00", "0,00"]);
    expect([compactAmount(-0.3, "kpi"), signedCompact(-0.3, "kpi"), wholeMoney(-0.3)].map(plain)).toEqual(["0", "+0", "0 ₽"]);
  });
});
