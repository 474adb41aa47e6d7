// The advertising funnel: a step's change, the steps with their conversions, and the factoids.
import { describe, expect, it } from "vitest";
import { adFunnel, stepChange } from "../../../../src/pages/dashboard/advertising/adFunnel";
import { campaign, worked } from "./fixtures";

describe("the advertising funnel", () => {
  it.each([
    [120, 100, "↑ 20,0%", true],
    [80, 100, "↓ 20,0%", false],
    [5, 0, null, null],
  ])("a step of %d against %d reads %s", (value, previous, text, rising) => {
    const change = stepChange(value, previous);
    expect(change && change.text).toBe(text);
    if (change) expect(change.rising).toBe(rising);
  });

  it("gives steps, conversions and factoids; no deltas without previous rows, no factoids without spend", () => {
    const { steps, factoids } = adFunnel([worked], [], 80);
    expect(steps.map((step) => [step.label, step.value, step.change, step.conversion?.text ?? null])).toEqual([
      ["Показы", 10_000, null, "2,0%"],
      ["Клики", 200, null, "25,0%"],
      ["Корзины", 50, null, "40,0%"],
      ["Заказы", 20, null, "80,0%"],
      ["Выкупы (теор.)", 16, null, null],
    ]);
    expect(factoids).toEqual([
      { label: "CPO", text: "100 ₽" },
      { label: "CPS", text: "125 ₽" },
      { label: "DRR", text: "25,0%" },
      { label: "ROAS", text: "4,0x" },
    ]);
    expect(adFunnel([worked], [], 0).factoids[1]).toEqual({ label: "CPS", text: "—" });
    expect(adFunnel([campaign({ views: 5 })], [], 80).factoids).toEqual([]);
  });
});
