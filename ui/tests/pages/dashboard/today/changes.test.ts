// The change feed's line: what moved between two snapshots, in words.
import { describe, expect, it } from "vitest";
import { changeText } from "../../../../src/pages/dashboard/today/changes";
import { changeBetween } from "../../../../src/stores/liveChanges";
import { liveSnapshot } from "./fixtures";

describe("the change feed", () => {
  it("adds no change for equal figures and words every kind of change", () => {
    const before = liveSnapshot();
    expect(changeBetween(before, liveSnapshot(), 0)).toBeNull();
    expect(changeText(changeBetween(before, liveSnapshot({ cancelled_today: 1 }), 0)!)).toBe("+1 отмена");
    const fewer = changeBetween(before, liveSnapshot({ orders_today: 18, orders_value_rub: 18_500 }), 0)!;
    expect(changeText(fewer)).toBe("\u22122 заказа · \u22121\u00a0500 ₽");
    const more = changeBetween(before, liveSnapshot({ orders_today: 41, predicted_profit_rub: 3_200 }), 0)!;
    expect(changeText(more)).toBe("+21 заказ · прогноз прибыли +200 ₽");
  });
});
