// The two-step buttons: an action runs on its second press.
import { describe, expect, it } from "vitest";
import { createTwoStep } from "../../../src/pages/settings/twoStep";

describe("two-step buttons", () => {
  it("runs on the second press only, and arming another action disarms the first", () => {
    const steps = createTwoStep<"restore" | "delete">();
    expect(steps.press("restore")).toBe(false);
    expect(steps.press("delete")).toBe(false);
    expect(steps.isArmed("restore")).toBe(false);
    expect(steps.press("delete")).toBe(true);
    expect(steps.armed()).toBeNull();
  });
});
