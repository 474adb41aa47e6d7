// The icon of an account by its kind.
import { describe, expect, it } from "vitest";
import { accountIcon } from "../../../../src/pages/finances/accounts/accounts";

describe("account icons", () => {
  it.each([
    ["bank", "Личная карта", "💳"],
    ["fund", "Личная карта", "🏦"],
    ["cash", "Касса", "💵"],
    ["bank", "Расчётный счёт", "🏦"],
  ])("%s %s → %s", (type, name, icon) => expect(accountIcon(type, name)).toBe(icon));
});
