// The logistics page's KPI cards and the change of the index.
import { describe, expect, it } from "vitest";
import { indexDelta, kpiCards } from "../../../src/pages/logistics/kpi";
import { ilReport, moneyReport } from "./fixtures";

describe("KPI cards", () => {
  const history = (...rows: [string, number][]) => rows.map(([computed_for_date, localization_index]) => ({ computed_for_date, localization_index, distribution_index: 0.4 }));
  it.each([
    [[], "нет предыдущего снапшота"],
    [history(["2026-12-15", 1.1]), "нет предыдущего снапшота"],
    [history(["2026-12-15", 1.1], ["2026-12-14", 1.02]), "▼ 0.02 — улучшилась"],
    [history(["2026-12-14", 0.98]), "▲ 0.02 — больше трансферов"],
    [history(["2026-12-14", 1.004]), "без изменений"],
  ])("history %j gives %s", (rows, text) => expect(indexDelta(ilReport({ localization_index: 1.0 }), rows).text).toBe(text));

  it("names the zonal baseline on the overspend card and waits without a money report", () => {
    const zonal = kpiCards(ilReport(), [], moneyReport({ deliveries_classified: 7, baseline_source: { kind: "zonal_fallback" } }))[3];
    expect(zonal.secondary).toBe("7 доставок · оценка (зональная база)");
    expect(kpiCards(ilReport(), [], null)[3]).toMatchObject({ value: "—", secondary: "загрузка…" });
  });
});
