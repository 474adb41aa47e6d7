// The automatic-answers tab's pure pieces: reading bounded numbers, cutting texts, the queue's
// order, the log's labels, the conditions summary, moving rules and the variant counts.
import { describe, expect, it } from "vitest";
import { clampInt, codePointCount, truncateText } from "../../../../src/pages/settings/responses/clamp";
import { conditionsSummary, groupBadge } from "../../../../src/pages/settings/responses/conditionsSummary";
import { sampleLabel } from "../../../../src/pages/settings/responses/Preview";
import {
  auditAction,
  CAP_RANGE,
  DELAY_RANGE,
  movedIds,
  newRule,
  queueStatusLabel,
  sortQueue,
  type QueueEntry,
  type Rule,
} from "../../../../src/pages/settings/responses/records";
import { variantCount } from "../../../../src/pages/settings/responses/TemplateGroupsList";

describe("clampInt", () => {
  const delay = (text: string) => clampInt(text, DELAY_RANGE.min, DELAY_RANGE.max, DELAY_RANGE.fallback);
  const cap = (text: string) => clampInt(text, CAP_RANGE.min, CAP_RANGE.max, CAP_RANGE.fallback);
  it.each([
    ["0", 1],
    ["", 1],
    ["75", 60],
    ["2.6", 3],
    ["-5", 1],
    ["abc", 10],
  ])("the delay %j reads as %i", (text, minutes) => expect(delay(text)).toBe(minutes));
  it.each([
    ["300", 200],
    ["e", 50],
    ["120", 120],
  ])("the cap %j reads as %i", (text, count) => expect(cap(text)).toBe(count));
});

describe("texts", () => {
  it.each([
    ["abcdefghijklmnopqrst", 12, "abcdefghijk…"],
    ["abcdefghijkl", 12, "abcdefghijkl"],
    ["", 12, ""],
    [null, 12, ""],
  ])("truncateText(%j, %i) = %j", (text, limit, cut) => expect(truncateText(text, limit)).toBe(cut));

  it("counts code points, not UTF-16 units", () => {
    expect(codePointCount("💚")).toBe(1);
    expect(codePointCount("Спасибо 💚")).toBe(9);
  });

  it.each([
    [{ id: "a", rating: 5, user_name: "мария", text: "Очень понравилось платье, сидит идеально по фигуре" }, "5★ Мария · Очень понравилось платье, сидит идеальн…"],
    [{ id: "b", rating: 2, user_name: null, text: "", cons: "Маломерит" }, "2★ — · Маломерит"],
    [{ id: "c", rating: 4, user_name: "ivan", text: null, cons: null }, "4★ Ivan · (без текста)"],
  ])("a sample review reads %j", (review, label) => expect(sampleLabel(review)).toBe(label));
});

describe("queue and log", () => {
  const entry = (id: number, status: string, created_at: string) => ({ id, status, created_at }) as QueueEntry;
  it("lists pending, sending, failed, unconfirmed, sent, cancelled, others, the newest first within a status", () => {
    const sorted = sortQueue([
      entry(1, "sent", "2026-12-15T10:00:00Z"),
      entry(2, "pending", "2026-12-15T09:00:00Z"),
      entry(3, "failed", "2026-12-15T11:00:00Z"),
      entry(4, "odd", "2026-12-15T12:00:00Z"),
      entry(5, "cancelled", "2026-12-15T08:00:00Z"),
      entry(6, "pending", "2026-12-15T09:30:00Z"),
      entry(7, "unconfirmed", "2026-12-15T07:00:00Z"),
      entry(8, "sending", "2026-12-15T07:00:00Z"),
    ]);
    expect(sorted.map((item) => item.id)).toEqual([6, 2, 8, 3, 7, 1, 5, 4]);
  });

  it.each([
    ["sending", "Отправляется"],
    ["unconfirmed", "Не подтверждено"],
    ["odd", "odd"],
  ])("the queue status %s reads %s", (status, label) => expect(queueStatusLabel(status)).toBe(label));

  it.each([
    ["auto_send", "Авто-отправка", "actionAutoSend"],
    ["auto_queued", "В очередь", "actionSuggest"],
    ["edited", "Отредактировано", "actionIgnore"],
    ["failed", "Ошибка", "actionFailed"],
    ["unconfirmed", "Не подтверждено", "actionManual"],
    ["reassigned", "reassigned", undefined],
  ])("the log action %s reads %s", (action, label, kind) => expect(auditAction(action)).toEqual(kind ? { label, kind } : { label }));
});

describe("rules", () => {
  const rule = (fields: Partial<Rule>): Rule => ({ ...newRule(0), ...fields });
  it.each([
    [{ rating_min: 5, rating_max: 5, has_photo: true, matching_size: "smaller" }, "5★ · с фото · размер: Маломерит"],
    [{}, "(без условий — матчит всё)"],
    [{ rating_min: 1, rating_max: 3, has_text: false }, "1-3★ · без текста"],
    [{ rating_min: 4 }, "оценка ≥ 4"],
    [{ rating_max: 2, order_status: "returned", has_photo: false }, "оценка ≤ 2 · без фото · статус: Вернул"],
    [{ matching_size: "huge", text_regex: "(?i)" + "x".repeat(50) }, `размер: huge · regex: (?i)${"x".repeat(35)}…`],
    [{ bable_keywords_json: '["прекрасный", "красивый", "удобный"]', nm_id_filter_json: "[1]", subject_filter_json: "[2]" }, 'bables: ["прекрасный", "красивый", "у… · SKU фильтр · категория фильтр'],
  ])("conditions %j read %s", (fields, summary) => expect(conditionsSummary(rule(fields))).toBe(summary));

  it("names a group that no longer exists by its id", () => {
    const groups = [{ id: 3, name: "thanks_5", description: null, seller_id: 1, created_at: "" }];
    expect(groupBadge(3, groups)).toBe("→ группа: thanks_5");
    expect(groupBadge(7, groups)).toBe("→ группа: (удалена id=7)");
  });

  it("starts a new rule after the existing ones, suggesting, for seller 1", () =>
    expect(newRule(4)).toMatchObject({ id: 0, priority: 5, action: "suggest", seller_id: 1, enabled: true, template_group_id: null }));

  it("moves a rule by swapping it with its neighbour, never past an end", () => {
    const sorted = [rule({ id: 11 }), rule({ id: 12 }), rule({ id: 13 })];
    expect(movedIds(sorted, 0, 1)).toEqual([12, 11, 13]);
    expect(movedIds(sorted, 2, -1)).toEqual([11, 13, 12]);
    expect(movedIds(sorted, 0, -1)).toEqual([11, 12, 13]);
  });
});

describe("variant counts", () => {
  it.each([
    [1, "1 вариант"],
    [3, "3 варианта"],
    [5, "5 вариантов"],
    [11, "11 вариантов"],
    [12, "12 вариантов"],
    [21, "21 вариант"],
    [22, "22 варианта"],
  ])("%i reads %s", (count, text) => expect(variantCount(count)).toBe(text));
});
