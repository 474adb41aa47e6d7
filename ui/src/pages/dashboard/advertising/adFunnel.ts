// The advertising funnel: five steps from views to theoretical buyouts with their conversions,
// the changes against the preceding period and the four factoids.
import { formatDecimal, formatPercent } from "../../../shared/format";
import { adRatios, ratio, sumCampaigns } from "./adTotals";
import type { CampaignRow } from "../types";

export interface FunnelStep {
  label: string;
  value: number;
  /** "↑ 20.0%" or "↓ 5.0%", with whether it rose; none without a previous value above 0. */
  change: { text: string; rising: boolean } | null;
  /** The conversion to the next step and its label. */
  conversion: { text: string; label: string } | null;
}

export interface Factoid {
  label: string;
  text: string;
}

export function stepChange(value: number, previous: number | undefined): FunnelStep["change"] {
  if (previous === undefined || previous <= 0) return null;
  const change = (value / previous - 1) * 100;
  return { text: `${change >= 0 ? "↑" : "↓"} ${formatPercent(Math.abs(change))}`, rising: change >= 0 };
}

const conversion = (value: number, label: string) => ({ text: formatPercent(value), label });

export function adFunnel(rows: CampaignRow[], previousRows: CampaignRow[], buyoutRate: number): { steps: FunnelStep[]; factoids: Factoid[] } {
  const sums = sumCampaigns(rows);
  const figures = adRatios(sums, buyoutRate);
  const previous = previousRows.length > 0 ? sumCampaigns(previousRows) : null;
  const step = (label: string, value: number, previousValue: number | undefined, next: FunnelStep["conversion"]): FunnelStep => ({
    label,
    value,
    change: stepChange(value, previousValue),
    conversion: next,
  });
  const steps = [
    step("Показы", sums.views, previous?.views, conversion(figures.ctr, "CTR")),
    step("Клики", sums.clicks, previous?.clicks, conversion(ratio(sums.atbs, sums.clicks) * 100, "в корзину")),
    step("Корзины", sums.atbs, previous?.atbs, conversion(ratio(sums.orders, sums.atbs) * 100, "в заказ")),
    step("Заказы", sums.orders, previous?.orders, conversion(buyoutRate, "выкуп")),
    step("Выкупы (теор.)", Math.round(figures.theoretical_buyouts), undefined, null),
  ];
  const factoids =
    sums.spend > 0
      ? [
          { label: "CPO", text: `${formatDecimal(figures.cpo, 0)} ₽` },
          { label: "CPS", text: figures.cps === 0 ? "—" : `${formatDecimal(figures.cps, 0)} ₽` },
          { label: "DRR", text: formatPercent(figures.drr) },
          { label: "ROAS", text: `${formatDecimal(figures.roas, 1)}x` },
        ]
      : [];
  return { steps, factoids };
}
