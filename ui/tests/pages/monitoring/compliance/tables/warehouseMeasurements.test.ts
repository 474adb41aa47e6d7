// The warehouse measurements' photos and the labelling fines' supply.
import { describe, expect, it } from "vitest";
import { goodsLabelingModel } from "../../../../../src/pages/monitoring/compliance/tables/goodsLabeling";
import type { Cell } from "../../../../../src/pages/monitoring/compliance/tables/model";
import { warehouseMeasurementsModel } from "../../../../../src/pages/monitoring/compliance/tables/warehouseMeasurements";
import { labeling, measurement } from "../records";

/** A row's cells as text; a deduction's swap pair as "old → new". */
const texts = (cells: Cell[]) => cells.map((cell) => ("text" in cell ? cell.text : `${cell.swapOld} → ${cell.swapNew}`));

describe("the record tables", () => {
  it("counts a measurement's photos and writes a labelling fine's supply", () => {
    const photos = '["https://a.example/1.jpg", "https://a.example/2.jpg"]';
    expect(texts(warehouseMeasurementsModel([measurement({ photo_urls_json: photos }), measurement()]).rows.flatMap((row) => row.cells.slice(5)))).toEqual(["2 шт", "—"]);
    expect(texts(goodsLabelingModel([labeling(), labeling({ income_id: null, sku: null })]).rows.flatMap((row) => row.cells.slice(2, 4)))).toEqual([
      "#9001",
      "2000000000013",
      "—",
      "—",
    ]);
  });
});
