// The logistics page's KPI cards and the change of the index.
import { describe, expect, it } from "vitest";
import { indexDelta, kpiCards, overspendCard, type MoneyState } from "../../../src/pages/logistics/kpi";
import { ilReport, moneyReport } from "./fixtures";

describe("KPI cards", () => {
  const history = (...rows: [string, number][]) => rows.map(([computed_for_date, localization_index]) => ({ computed_for_date, localization_index, distribution_index: 0.4 }));
  it.each([
    [[], "нет предыдущего снапшота"],
    [history(["2026-12-15", 1.1]), "нет предыдущего снапшота"],
    [history(["2026-12-15", 1.1], ["2026-12-14", 1.02]), "▼ 0,02 — улучшилась"],
    [history(["2026-12-14", 0.98]), "▲ 0,02 — больше трансферов"],
    [history(["2026-12-14", 1.004]), "без изменений"],
  ])("history %j gives %s", (rows, text) => expect(indexDelta(ilReport({ localization_index: 1.0 }), rows).text).toBe(text));

  const state = (over: Partial<MoneyState> = {}): MoneyState => ({ report: null, onItsTab: true, loading: false, error: null, ...over });

  it("names the zonal baseline on the overspend card and agrees the count of deliveries", () => {
    const zonal = kpiCards(ilReport(), [], state({ report: moneyReport({ deliveries_classified: 7, baseline_source: { kind: "zonal_fallback" } }) }))[3];
    expect(zonal.secondary).toBe("7 доставок · оценка (зональная база)");
    expect(overspendCard(state({ report: moneyReport({ deliveries_classified: 21 }) })).secondary).toMatch(/^21 доставка · /);
    expect(overspendCard(state({ report: moneyReport({ deliveries_classified: 3 }) })).secondary).toMatch(/^3 доставки · /);
  });

  // The card says «загрузка…» only while a load runs; off its tab it says where the figure is.
  it.each([
    [{ onItsTab: false }, "считается на вкладке «Перерасход»"],
    [{ onItsTab: false, loading: false, error: "сбой" }, "считается на вкладке «Перерасход»"],
    [{ loading: true }, "загрузка…"],
    [{ error: "сбой" }, "не удалось загрузить"],
    [{}, "нет данных"],
  ] as [Partial<MoneyState>, string][])("without a report, %j says %s", (over, secondary) =>
    expect(overspendCard(state(over))).toMatchObject({ value: "—", secondary }),
  );
});
