// The queue's order and labels, the log's labels, a new rule and moving rules.
import { describe, expect, it } from "vitest";
import { auditAction, movedIds, newRule, queueStatusLabel, sortQueue, type QueueEntry, type Rule } from "../../../../src/pages/settings/responses/records";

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

  it("starts a new rule after the existing ones, suggesting, for seller 1", () =>
    expect(newRule(4)).toMatchObject({ id: 0, priority: 5, action: "suggest", seller_id: 1, enabled: true, template_group_id: null }));

  it("moves a rule by swapping it with its neighbour, never past an end", () => {
    const sorted = [rule({ id: 11 }), rule({ id: 12 }), rule({ id: 13 })];
    expect(movedIds(sorted, 0, 1)).toEqual([12, 11, 13]);
    expect(movedIds(sorted, 2, -1)).toEqual([11, 13, 12]);
    expect(movedIds(sorted, 0, -1)).toEqual([11, 12, 13]);
  });
});
