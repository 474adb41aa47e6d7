// The live view's formats: the age of a time and the plural of orders.
import { describe, expect, it } from "vitest";
import { pluralRu } from "../../../../src/shared/format";
import { ageOf } from "../../../../src/pages/dashboard/today/format";

describe("the change feed", () => {
  it.each([
    [30_000, "только что"],
    [5 * 60_000, "5 мин назад"],
    [150 * 60_000, "3 ч назад"],
  ])("an age of %d ms reads %s", (elapsed, text) => expect(ageOf(1_000_000 - elapsed, 1_000_000)).toBe(text));

  it("writes the plurals of orders", () => {
    expect([21, 12, 3].map((n) => pluralRu(n, "заказ", "заказа", "заказов"))).toEqual(["заказ", "заказов", "заказа"]);
    expect(ageOf("no time", 0)).toBe("—");
  });
});
