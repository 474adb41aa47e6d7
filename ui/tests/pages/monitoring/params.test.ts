// The monitoring page's tab, sub-tab and review from the address.
import { describe, expect, it } from "vitest";
import { reviewFromParam, subTabFromParam, tabFromParam } from "../../../src/pages/monitoring/params";

describe("the address parameters", () => {
  it.each([
    [undefined, "reputation"],
    ["penalties", "penalties"],
    ["slots", "slots"],
    ["PENALTIES", "reputation"],
    [["slots", "penalties"], "slots"],
  ])("tab %j selects %s", (value, tab) => expect(tabFromParam(value)).toBe(tab));

  it.each([
    [undefined, undefined],
    ["distribution", "distribution"],
    ["list", "list"],
    ["questions", "questions"],
    ["insights", undefined],
    ["health", undefined],
  ])("sub %j reaches the reputation tab as %j", (value, sub) => expect(subTabFromParam(value)).toBe(sub));

  it.each([
    [undefined, undefined],
    ["", undefined],
    ["abc", "abc"],
  ])("review %j is %j", (value, review) => expect(reviewFromParam(value)).toBe(review));
});
