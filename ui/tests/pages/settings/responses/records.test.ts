// The queue's order of statuses and labels, the log's labels, a new rule and moving rules.
import { describe, expect, it } from "vitest";
import { auditAction, movedIds, newRule, queueStatusLabel, queueStatusOrder, type Rule } from "../../../../src/pages/settings/responses/records";

describe("queue and log", () => {
  it("lists pending, sending, failed, unconfirmed, sent, cancelled, then the others by name", () => {
    expect(queueStatusOrder(["sent", "pending", "odd", "failed", "cancelled", "unconfirmed", "sending", "alpha"])).toEqual([
      "pending", "sending", "failed", "unconfirmed", "sent", "cancelled", "alpha", "odd",
    ]);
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
