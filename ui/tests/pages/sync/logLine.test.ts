// The log card's texts: line kinds, the count words, the last synchronisation and the token rotation.
import { describe, expect, it } from "vitest";
import { classifyLogLine, formatLastSync, formatRotationDate, pluralDays, pluralRecords } from "../../../src/pages/sync/logLine";
import { localDate } from "../../../src/shared/dates";

describe("count words", () => {
  it.each([
    [21, "запись"],
    [22, "записи"],
    [25, "записей"],
    [11, "записей"],
    [1, "запись"],
    [112, "записей"],
  ])("%i lines: %s", (count, word) => expect(pluralRecords(count)).toBe(word));

  it.each([
    [1, "день"],
    [11, "дней"],
    [21, "день"],
    [22, "дня"],
    [14, "дней"],
    [5, "дней"],
  ])("%i missing days: %s", (count, word) => expect(pluralDays(count)).toBe(word));
});

describe("formatLastSync", () => {
  const now = new Date(2025, 2, 9, 18, 0, 0);

  it.each([
    [`${localDate(now)} 14:05:09`, "сегодня, 14:05"],
    ["2025-03-05 14:05:09", "5 мар, 14:05"],
    ["2024-12-31T23:59:00", "31 дек, 23:59"],
    ["вчера", "вчера"],
    [null, "—"],
  ])("%s → %s", (value, text) => expect(formatLastSync(value, now)).toBe(text));
});

describe("formatRotationDate", () => {
  it.each([
    ["2025-03-05 09:07:00", "5 мар 2025, 09:07"],
    ["2025-11-21T18:30:00", "21 ноя 2025, 18:30"],
    ["2025-13-01 10:00:00", "2025-13-01 10:00:00"],
    ["когда-то", "когда-то"],
    [null, "—"],
    ["", "—"],
  ])("%s → %s", (value, text) => expect(formatRotationDate(value)).toBe(text));
});

describe("classifyLogLine", () => {
  it.each([
    ["12:00:01 [WB] x", { kind: "wb", time: "12:00:01", text: "[WB] x", wbBody: " x" }],
    ["12:00:02 ❌ Не удалось получить заказы", { kind: "error", time: "12:00:02", text: "❌ Не удалось получить заказы" }],
    ["12:00:03 всё не удалось", { kind: "error", time: "12:00:03", text: "всё не удалось" }],
    ["12:00:04 ✅ Готово", { kind: "success", time: "12:00:04", text: "✅ Готово" }],
    ["12:00:05 Загружено 12 артикулов", { kind: "success", time: "12:00:05", text: "Загружено 12 артикулов" }],
    ["12:00:06 ━━ Синхронизация ━━", { kind: "header", time: "12:00:06", text: "СИНХРОНИЗАЦИЯ" }],
    ["12:00:07 Проверяю пропуски", { kind: "info", time: "12:00:07", text: "Проверяю пропуски" }],
    ["[wb] lower case is no tag", { kind: "info", time: "", text: "[wb] lower case is no tag" }],
    ["12:00 ERROR late", { kind: "error", time: "", text: "12:00 ERROR late" }],
  ])("%s", (line, expected) => expect(classifyLogLine(line)).toEqual(expected));
});
