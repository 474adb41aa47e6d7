// The alerts' texts: how old an entry reads in every time zone, each type's label and the page
// each source opens.
import { describe, expect, it } from "vitest";
import { alertAge, sourceRoute, typeLabel } from "../../../src/pages/alerts/alerts";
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
