// The count of a group's variants.
import { describe, expect, it } from "vitest";
import { variantCount } from "../../../../src/pages/settings/responses/TemplateGroupsList";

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
