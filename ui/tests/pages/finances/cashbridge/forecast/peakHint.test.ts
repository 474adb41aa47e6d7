// The hint at the forecast's peak, and the scenario's summary.
import { describe, expect, it } from "vitest";
import { peakHint, scenarioSummary } from "../../../../../src/pages/finances/cashbridge/forecast/peakHint";
import { forecast, week } from "../fixtures";

describe("peak hint and summary", () => {
  it("hints at the largest surplus of the peak weeks only with a shortfall and no breach", () => {
    const peaks = forecast({ first_below_cushion_week: 3, peak_weeks: [1, 2], weeks: [week(1, { surplus_over_cushion_kopecks: 7_000_00 }), week(2, { surplus_over_cushion_kopecks: 9_000_00 })] });
    expect(peakHint(peaks)?.replace(/\u00a0/g, " ")).toBe(
      "💡 Деньги ВБ приходят рывками: на неделях 1, 2 остаток выше подушки (жир до +9 000 ₽). Отложи часть в резерв — пригодится на проседающих неделях.",
    );
    expect(peakHint({ ...peaks, peak_weeks: [2] })).toContain("на неделе 2 остаток");
    expect(peakHint({ ...peaks, first_below_buffer_week: 2 })).toBeNull();
    expect(peakHint({ ...peaks, first_below_cushion_week: null })).toBeNull();
  });

  it.each([
    [{}, "🟢 подушка набрана"],
    [{ cushion_kopecks: 0 }, "⚪ подушка не задана"],
    [{ first_below_cushion_week: 2 }, "🟡 резерв тает"],
    [{ cushion_kopecks: 0, first_below_buffer_week: 1 }, "🔴 разрыв"],
  ] as const)("summarises %j as %s", (fields, status) => expect(scenarioSummary(forecast(fields)).status).toBe(status));

  it("summarises a breach with its week and label", () => {
    expect(scenarioSummary(forecast({ first_below_buffer_week: 3, min_closing_kopecks: 1 }))).toMatchObject({
      breach: "нед. 3 (03.03)",
      status: "🔴 разрыв",
      minimumBelowBuffer: true,
    });
  });
});
