// The geography breadcrumb's levels and titles.
import { describe, expect, it } from "vitest";
import { geoTitle, levelOf, moreWarehouses, parentOf } from "../../../../src/pages/dashboard/patterns/breadcrumb";

describe("the breadcrumb", () => {
  it.each([
    [[], "country", null, "Топ регионов по выручке (страна)"],
    [["Россия"], "district", "Россия", "Топ округов: Россия"],
    [["Россия", "ЦФО"], "region", "ЦФО", "Топ областей: ЦФО"],
  ])("%j is the %s level", (crumbs, level, parent, title) => {
    expect([levelOf(crumbs), parentOf(crumbs), geoTitle(crumbs)]).toEqual([level, parent, title]);
  });

  it.each([
    [11, "+ ещё 1 склад"],
    [13, "+ ещё 3 склада"],
    [15, "+ ещё 5 складов"],
    [21, "+ ещё 11 складов"],
    [31, "+ ещё 21 склад"],
    [32, "+ ещё 22 склада"],
  ])("of %s warehouses the chart leaves out «%s»", (total, text) => expect(moreWarehouses(total)).toBe(text));
});
