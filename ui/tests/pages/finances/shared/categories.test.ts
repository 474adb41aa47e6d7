// The category picker's tree, and the text it shows for a category.
import { describe, expect, it } from "vitest";
import { categoryChoices, categoryLabel } from "../../../../src/pages/finances/shared/categories";
import type { DdsCategoryRow } from "../../../../src/pages/finances/shared/types";
import { categories } from "../ledger_fixtures";

describe("the category picker's tree", () => {
  const loneIncomeRoot: DdsCategoryRow[] = [
    { id: 1, parent_id: null, name: "Доходы", flow_type: "income", pnl_group: "Revenue", sort_order: 10 },
    { id: 2, parent_id: null, name: "Расходы", flow_type: "expense", pnl_group: "Variable", sort_order: 20 },
    { id: 3, parent_id: 2, name: "Аренда", flow_type: null, pnl_group: null, sort_order: 10 },
  ];

  it("offers an income root without children as an option of its own", () => {
    expect(categoryChoices(loneIncomeRoot, "income")).toEqual([{ kind: "option", id: 1, name: "Доходы" }]);
  });

  it("makes a root with matching children a group (children inherit the root's flow), and keeps list order", () => {
    expect(categoryChoices(categories, "expense")).toEqual([
      { kind: "group", name: "Переменные", options: [{ id: 21, name: "Логистика" }, { id: 22, name: "Реклама" }] },
    ]);
    expect(categoryChoices(categories).map((choice) => choice.name)).toEqual(["Выручка", "Переменные"]);
  });

  it.each([
    [21, "expense", "Логистика"],
    [10, "income", "Выручка"],
    [10, "expense", "—"],
    [20, "expense", "—"],
    [99, "expense", "—"],
    [null, "income", "—"],
  ] as const)("shows category %s of a %s picker as %s", (id, flow, label) => {
    expect(categoryLabel(categories, flow, id, "—")).toBe(label);
  });
});
