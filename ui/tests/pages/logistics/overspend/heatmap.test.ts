// The route heat map's cells, scales and axis.
import { describe, expect, it } from "vitest";
import { axisOf, buildCells, cellKey, cellLook, scalesOf } from "../../../../src/pages/logistics/overspend/heatmap";

describe("heat map", () => {
  const routes = [
    { warehouse_fo: "ЦФО", destination_fo: "ПФО", route_class: "transfer" as const, overspend: 0 },
    { warehouse_fo: "Беларусь", destination_fo: "ЦФО", route_class: "transfer" as const, overspend: 0 },
  ];
  const cells = buildCells([{ warehouse_fo: "ЦФО", destination_fo: "ЦФО", orders: 10, is_local: true }], [
    ...routes,
    { warehouse_fo: "ЦФО", destination_fo: "ЦФО", route_class: "local", overspend: 0 },
  ]);

  it("gives every ₽ cell alpha 0.12 when all overspends are 0", () => {
    const scales = scalesOf(cells);
    for (const [key, cell] of cells) {
      const [wh, dest] = key.split("|");
      expect(cellLook(cell, wh, dest, "rub", scales).background).toEqual({ color: "success", alpha: "0.12" });
    }
  });

  it("shows a route known only to the ₽ report as — in orders mode", () => {
    const cell = cells.get(cellKey("ЦФО", "ПФО"))!;
    expect(cellLook(cell, "ЦФО", "ПФО", "orders", scalesOf(cells))).toMatchObject({ background: "muted", text: "—" });
  });

  it("orders the axis by district, then other names", () => expect(axisOf(cells)).toEqual(["ЦФО", "ПФО", "Беларусь"]));
});
