// Small native answers of the logistics commands.
import type { LocalizationReport, MoneyReport } from "../../../src/pages/logistics/types";

export function ilReport(fields: Partial<LocalizationReport> = {}): LocalizationReport {
  return {
    computed_for_date: "2026-12-15",
    localization_index: 1.0,
    distribution_index_pct: 0.4,
    local_share_pct: 55,
    local_orders: 55,
    total_orders: 100,
    per_sku: [],
    heatmap: [],
    ...fields,
  };
}

export function moneyReport(fields: Partial<MoneyReport> = {}): MoneyReport {
  return {
    overspend: 1200,
    deliveries_total: 10,
    deliveries_classified: 8,
    deliveries_unknown_route: 2,
    baseline_source: { kind: "empirical" },
    warnings: [],
    overspend_by_sku: [],
    overspend_by_route: [],
    ...fields,
  };
}

export const sku = (nm_id: number, product_name: string, orders: number, local_share_pct = 55) => ({
  nm_id,
  product_name,
  orders,
  local_orders: Math.round((orders * local_share_pct) / 100),
  local_share_pct,
  ktr: 1,
  krp_pct: 0.5,
  contribution_to_il: 0.1,
});
