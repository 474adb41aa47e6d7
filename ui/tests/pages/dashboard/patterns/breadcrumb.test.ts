// The geography breadcrumb's levels and titles.
import { describe, expect, it } from "vitest";
import { geoTitle, levelOf, parentOf } from "../../../../src/pages/dashboard/patterns/breadcrumb";

describe("the breadcrumb", () => {
  it.each([
    [[], "country", null, "Топ регионов по выручке (страна)"],
    [["Россия"], "district", "Россия", "Топ округов: Россия"],
    [["Россия", "ЦФО"], "region", "ЦФО", "Топ областей: ЦФО"],
  ])("%j is the %s level", (crumbs, level, parent, title) => {
    expect([levelOf(crumbs), parentOf(crumbs), geoTitle(crumbs)]).toEqual([level, parent, title]);
  });
});
