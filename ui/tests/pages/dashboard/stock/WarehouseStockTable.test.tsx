// The report by warehouse: its line counts the warehouses in the form the count takes after «по».
import { cleanup, render, screen } from "@solidjs/testing-library";
import { afterEach, describe, expect, it } from "vitest";
import WarehouseStockTable from "../../../../src/pages/dashboard/stock/WarehouseStockTable";
import { report } from "./fixtures";

afterEach(cleanup);

describe("the report by warehouse", () => {
  it.each([
    [1, "по 1 складу."],
    [2, "по 2 складам."],
    [5, "по 5 складам."],
    [11, "по 11 складам."],
    [21, "по 21 складу."],
  ])("with stock on %s warehouses reads «%s»", (warehouses, text) => {
    render(() => <WarehouseStockTable report={report(warehouses)} />);
    expect(screen.getByText((_, element) => element?.tagName === "P" && (element.textContent ?? "").includes(`всего 80 шт ${text}`))).toBeTruthy();
  });
});
