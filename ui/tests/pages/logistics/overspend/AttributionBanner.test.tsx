// The attribution banner counts its deliveries in the form each count takes.
import { cleanup, render, screen } from "@solidjs/testing-library";
import { afterEach, describe, expect, it } from "vitest";
import AttributionBanner from "../../../../src/pages/logistics/overspend/AttributionBanner";
import { moneyReport } from "../fixtures";

afterEach(cleanup);

describe("the attribution banner", () => {
  it.each([
    [1, "по 1 атрибутированной доставке"],
    [3, "по 3 атрибутированным доставкам"],
    [11, "по 11 атрибутированным доставкам"],
    [21, "по 21 атрибутированной доставке"],
  ])("built on %s classified deliveries reads «%s»", (classified, text) => {
    const report = moneyReport({ deliveries_total: classified + 2, deliveries_classified: classified, deliveries_unknown_route: 2 });
    render(() => <AttributionBanner report={report} recomputing={false} message={null} onRecompute={() => {}} />);
    expect(screen.getByTestId("attribution").textContent?.replace(/\s+/g, " ")).toContain(`Расчёт построен ${text} — он точный`);
  });
});
