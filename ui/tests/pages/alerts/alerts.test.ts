// The alerts' texts: how old an entry reads in every time zone, each type's label and the page
// each source opens.
import { describe, expect, it } from "vitest";
import { alertAge, chipText, SEVERITY_CHIPS, shownAlerts, sourceRoute, typeLabel } from "../../../src/pages/alerts/alerts";
import { inZones } from "../../support/time_zones";

describe("relative time of an entry", () => {
  const now = Date.parse("2025-03-31T12:00:00Z");
  const ago = (seconds: number) => new Date(now - seconds * 1000).toISOString();
  it.each([
    [ago(30), "только что"],
    [ago(-30), "только что"],
    [ago(90), "1 мин назад"],
    [ago(3599), "59 мин назад"],
    [ago(23 * 3600 + 59 * 60), "23 ч назад"],
    [ago(29 * 86400 + 86399), "29 дн назад"],
    [ago(30 * 86400), "2025-03-01"],
    ["вчера", "вчера"],
  ])("%s → %s", (createdAt, expected) => inZones(["Asia/Tokyo", "America/New_York"], () => expect(alertAge(createdAt, now)).toBe(expected)));
});

describe("labels and sources", () => {
  it.each([
    ["review_1star", "1★ отзыв"],
    ["cash_gap_warning", "💰 Кассовый разрыв"],
    ["something_new", "something_new"],
  ])("type %s reads %s", (type, label) => expect(typeLabel(type)).toBe(label));

  it.each([
    ["localization", "x", "/logistics"],
    ["cash_bridge", "x", "/finances?tab=cashbridge"],
    ["wb_reviews", "a/b", "/monitoring?tab=reputation&review=a%2Fb"],
    ["wb_questions", "q", "/monitoring?tab=reputation&sub=questions"],
    ["wb_antifraud_orders", "1", "/monitoring?tab=penalties"],
    ["wb_deductions", "1", "/monitoring?tab=penalties"],
    ["office_stocks", "1", null],
    ["response_queue", "1", null],
  ])("%s %s → %s", (table, id, route) => expect(sourceRoute(table, id)).toBe(route));

  it.each([
    ["/monitoring?tab=reputation&review=a%2Fb", "/monitoring?tab=reputation&review=a%2Fb"],
    ["/monitoring#reputation&review=a", null],
    ["https://example.com/", null],
    [null, null],
  ])("an answer-queue entry with the link %s → %s", (link, route) => expect(sourceRoute("response_queue", "7", link)).toBe(route));
});

describe("the severity chips", () => {
  const feed = (...severities: string[]) => severities.map((severity, id) => ({ id, severity }));
  it.each([
    [feed(), ["Все (0)", "⚠️ Внимание (0)", "🚨 Критичные (0)"]],
    [feed("critical", "critical", "critical", "warning", "warning", "warning", "warning", "info"), ["Все (8)", "⚠️ Внимание (7)", "🚨 Критичные (3)"]],
    [feed("info", "info"), ["Все (2)", "⚠️ Внимание (0)", "🚨 Критичные (0)"]],
    [feed("warning", "unknown", "critical"), ["Все (3)", "⚠️ Внимание (2)", "🚨 Критичные (1)"]],
  ])("over %j read %j, each the count of the entries it shows", (items, texts) => {
    expect(SEVERITY_CHIPS.map((chip) => chipText(chip, items))).toEqual(texts);
    for (const [index, chip] of SEVERITY_CHIPS.entries()) {
      expect(texts[index]).toBe(`${chip.label} (${shownAlerts(chip.filter, items).length})`);
    }
  });

  it("keeps the list's order in what a filter shows", () =>
    expect(shownAlerts("warning_or_above", feed("info", "warning", "critical", "warning")).map((item) => item.id)).toEqual([1, 2, 3]));
});
