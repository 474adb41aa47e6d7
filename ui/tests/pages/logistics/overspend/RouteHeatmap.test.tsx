// The route heat map: names stay text.
import { cleanup, render, screen } from "@solidjs/testing-library";
import { afterEach, describe, expect, it } from "vitest";
import { buildCells } from "../../../../src/pages/logistics/overspend/heatmap";
import RouteHeatmap from "../../../../src/pages/logistics/overspend/RouteHeatmap";

afterEach(cleanup);

describe("heat map names", () => {
  it("keeps a district name with markup as text", () => {
    const name = '<img src=x onerror="alert(1)">';
    const cells = buildCells([{ warehouse_fo: name, destination_fo: "ЦФО", orders: 3, is_local: false }], []);
    const { container } = render(() => <RouteHeatmap cells={cells} metric="orders" onMetric={() => {}} loading={false} onRoute={() => {}} />);
    expect(container.querySelector("img")).toBeNull();
    expect(screen.getAllByText(name).length).toBeGreaterThan(0);
  });
});
