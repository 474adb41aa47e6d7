import { describe, expect, it } from "vitest";
import {
  formatBytes,
  formatCount,
  formatDate,
  formatDateTimeRu,
  formatDecimal,
  formatFileSize,
  formatMoney,
  formatPercent,
  formatRating,
  formatRelativeTime,
  formatReviewAge,
  formatRoubles,
  formatUpToDecimals,
  formatWithUnit,
  minusBefore,
  starString,
  withSign,
} from "../../src/shared/format";

describe("number formatters", () => {
  it.each([
    [formatCount(1234.5), new Intl.NumberFormat("ru-RU", { maximumFractionDigits: 0 }).format(1235)],
    [formatCount(NaN), "—"],
    [formatCount(null), "—"],
    [formatCount(undefined), "—"],
    [formatRating(4.5), "4,50"],
    [formatRating(0), "—"],
    [formatRating(NaN), "—"],
    [formatRating(null), "—"],
    [formatPercent(12.34), "12,3%"],
    [formatPercent(12.345, 2), "12,35%"],
    [formatPercent(40, 0), "40%"],
    [formatPercent(1234.5), "1\u00a0234,5%"],
    [formatPercent(0), "0,0%"],
    [formatPercent(NaN), "—"],
    [formatDecimal(-2.45), "-2,5"],
    [formatDecimal(33.333), "33,3"],
    [formatDecimal(undefined), "—"],
    [formatDecimal(1.2345, 3), "1,235"],
    [formatUpToDecimals(12), "12"],
    [formatUpToDecimals(1234.56), "1\u00a0234,6"],
    [formatUpToDecimals(4.333, 2), "4,33"],
  ])("%s = %s", (actual, expected) => {
    expect(actual).toBe(expected);
  });

  it("groups thousands with a no-break space", () => {
    expect(formatCount(1234567)).toBe("1\u00a0234\u00a0567");
  });
});

describe("formatDate and formatReviewAge", () => {
  const now = Date.parse("2025-03-10T12:00:00Z");
  const ago = (seconds: number) => new Date(now - seconds * 1000).toISOString();

  it.each([
    ["2025-03-05T23:30:00Z", "05.03.2025"],
    ["2025-03", "2025-03"],
    ["", "—"],
  ])("formatDate(%j) → %s", (value, expected) => {
    expect(formatDate(value)).toBe(expected);
  });

  it("never converts the date to the local zone", () => {
    // The suite runs with TZ pinned west of UTC, where this instant is still 5 March locally.
    expect(new Date("2025-03-06T01:30:00Z").getDate()).toBe(5);
    expect(formatDate("2025-03-06T01:30:00Z")).toBe("06.03.2025");
  });

  it.each([
    [ago(30), "только что"],
    [ago(90), "2 мин назад"],
    [ago(2 * 3600 + 29 * 60), "2 ч назад"],
    [ago(3 * 86400), "3 дн назад"],
    [ago(31 * 86400), formatDate(ago(31 * 86400))],
    ["", "—"],
    ["не дата", "—"],
  ])("formatReviewAge(%j) → %s", (value, expected) => {
    expect(formatReviewAge(value, now)).toBe(expected);
  });
});

describe("starString", () => {
  it.each([
    [7, "★★★★★"],
    [3, "★★★"],
    [-2, ""],
  ])("%i → %s", (rating, expected) => {
    expect(starString(rating)).toBe(expected);
  });
});

describe("formatMoney", () => {
  it.each([
    [12345.6, "12\u00a0345,60 ₽"],
    [0, "0,00 ₽"],
    [-1500.5, "\u22121\u00a0500,50 ₽"],
    [-0.001, "0,00 ₽"],
    [null, "—"],
    [NaN, "—"],
  ])("%s → %s", (value, expected) => expect(formatMoney(value)).toBe(expected));
});

describe("formatFileSize", () => {
  it.each([
    [0, "0 B"],
    [1023, "1023 B"],
    [1024, "1,0 KB"],
    [1536, "1,5 KB"],
    [2_097_152, "2,0 MB"],
    [1024 ** 3 - 1, "1\u00a0024,0 MB"],
    [1024 ** 3 * 1.25, "1,25 GB"],
  ])("%i → %s", (bytes, expected) => expect(formatFileSize(bytes)).toBe(expected));
});

describe("the dashboard's number texts", () => {
  it.each([
    [formatRoubles(12345.6), "12\u00a0346 ₽"],
    [formatRoubles(null), "—"],
    [formatWithUnit(12.34, "%"), "12,3%"],
    [formatWithUnit(12.34, "pct"), "12,3%"],
    [formatWithUnit(1500.4, "дн"), "1\u00a0500 дн"],
    [formatWithUnit(7, ""), "7"],
    [formatWithUnit(undefined, "шт"), "—"],
  ])("%s is %s", (text, expected) => expect(text).toBe(expected));
});

describe("formatters", () => {
  it.each([
    [1000, "1000 B"],
    [1536, "1,5 KB"],
    [5 * 1024 * 1024, "5,0 MB"],
    [2_000_000_000, "1,86 GB"],
  ])("formatBytes(%i) = %s", (bytes, text) => expect(formatBytes(bytes)).toBe(text));

  const now = Date.parse("2026-12-15T12:00:00Z");
  const at = (seconds: number) => new Date(now + seconds * 1000).toISOString();
  it.each([
    [at(30), "через <1 мин"],
    [at(-30), "только что"],
    [at(600), "через 10 мин"],
    [at(-2 * 3600), "2 ч назад"],
    [at(3 * 86400), "через 3 дн"],
    ["скоро", "скоро"],
  ])("formatRelativeTime(%s) = %s", (value, text) => expect(formatRelativeTime(value, now)).toBe(text));

  it("writes a date-time in the Russian form of local time, and leaves other text alone", () => {
    expect(formatDateTimeRu("2026-03-05T14:07:00")).toBe("05.03.2026, 14:07");
    expect(formatDateTimeRu("никогда")).toBe("никогда");
  });
});

// A value that rounds to zero is shown without a sign: «−0,00 ₽» and «-0,0» never show.
describe("no minus before a zero", () => {
  it.each([
    [formatMoney(-0.004), "0,00 ₽"],
    [formatMoney(-0.005), "\u22120,01 ₽"],
    [formatDecimal(-0.04, 1), "0,0"],
    [formatDecimal(-0.0004, 3), "0,000"],
    [formatUpToDecimals(-0.04), "0"],
    [formatPercent(-0.01), "0,0%"],
    [minusBefore("0,00"), "0,00"],
    [minusBefore("0,01"), "\u22120,01"],
    [withSign(-0.3, "0"), "0"],
    [withSign(-3, "3"), "\u22123"],
  ])("%s = %s", (actual, expected) => expect(actual).toBe(expected));
});
