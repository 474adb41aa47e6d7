// The tax fields read from the constants.
import { describe, expect, it } from "vitest";
import { taxFieldsFrom } from "../../../src/pages/settings/tax";

const constant = (key: string, value: number) => ({ id: 1, key, value, unit: "", description: "" });

describe("tax fields from the constants", () => {
  it.each([
    ["no constants", [], { mode: "usn_income", rate: "6", threshold: "", rateBefore: "6", rateAfter: "15", initialRevenue: "0" }],
    ["a mode code out of range", [constant("tax_mode", 5)], { mode: "usn_income" }],
    ["mixed with stored zeros", [constant("tax_mode", 2), constant("Налог", 0), constant("tax_threshold", 0), constant("tax_rate_after", 0)], { mode: "mixed", rate: "0", threshold: "0", rateAfter: "0" }],
    ["an exact crossing of 2", [constant("tax_accurate_transition", 2)], { accurateTransition: false }],
    ["an exact crossing of 1", [constant("tax_accurate_transition", 1)], { accurateTransition: true }],
  ])("%s", (_name, constants, expected) => expect(taxFieldsFrom(constants)).toMatchObject(expected));
});
