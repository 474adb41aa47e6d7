// The plan template's rows.
import { describe, expect, it } from "vitest";
import { planTemplate } from "../../../src/pages/settings/templates";
import { SKUS } from "./support";

describe("plan templates", () => {
  it.each([
    ["without dates, one dateless row per SKU and metric", "", "2026-01-02", [["", 101, "Футболка", "plan_units", 0], ["", 101, "Футболка", "plan_profit", 0]]],
    ["with the start after the end, the header only", "2026-01-03", "2026-01-02", []],
  ])("%s", (_name, from, to, rows) => expect(planTemplate(SKUS, [101], ["plan_units", "plan_profit"], from, to).rows).toEqual(rows));
});
