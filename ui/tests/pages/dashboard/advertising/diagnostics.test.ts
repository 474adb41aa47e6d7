// The advertising diagnostics: what a fall or rise of each figure against the preceding period says.
import { describe, expect, it } from "vitest";
import { computeAdTotals } from "../../../../src/pages/dashboard/advertising/adTotals";
import { diagnose } from "../../../../src/pages/dashboard/advertising/diagnostics";
import type { CampaignRow } from "../../../../src/pages/dashboard/types";
import { cabinet, campaign } from "./fixtures";

describe("diagnostics", () => {
  const totals = (fields: Partial<CampaignRow>) => computeAdTotals([campaign(fields)], 80, cabinet);
  it.each([
    ["CTR fell", { views: 1000, clicks: 6 }, { views: 1000, clicks: 10 }, "warning", "CTR снизился на 40% — проблемы с креативами или таргетингом"],
    ["CPC rose", { clicks: 100, sum: 1350 }, { clicks: 100, sum: 1000 }, "warning", "CPC вырос на 35% — неэффективные ставки"],
    ["CR fell", { clicks: 100, orders: 3 }, { clicks: 100, orders: 5 }, "warning", "CR снизился на 40% — трафик не конвертируется"],
    ["ROAS high", { sum: 100, sum_price: 250 }, { sum: 100 }, "success", "ROAS 2,5 — реклама прибыльна"],
    ["ROAS low", { sum: 100, sum_price: 50 }, { sum: 100 }, "warning", "ROAS 0,5 — реклама убыточна"],
  ])("%s", (_name, current, previous, kind, text) => {
    expect(diagnose(totals(current), totals(previous))).toContainEqual({ kind, text });
  });

  it("says nothing without a preceding period, nor on ROAS 0 without spend", () => {
    expect(diagnose(totals({ views: 1000, clicks: 1 }), null)).toEqual([]);
    expect(diagnose(totals({}), totals({}))).toEqual([]);
  });
});
