// The actions page's before/after sums as the page computed them from the metric rows of each week.
import type { ChartEvent } from "../../src/shared/chartEventTypes";
import { IMPACT_METRICS, type ImpactRow } from "../../src/pages/actions/impact";

export interface MetricRow {
  metric: string;
  product_id: number;
  value: number;
}

/** The metrics summed over the action's SKUs, or over all goods when it names none; `after` is
 * null while that window has not passed. */
export function impactRows(event: ChartEvent, before: MetricRow[], after: MetricRow[] | null): ImpactRow[] {
  const counts = (row: MetricRow) => event.sku_ids.length === 0 || event.sku_ids.includes(row.product_id);
  const sum = (rows: MetricRow[], key: string) =>
    rows.reduce((total, row) => (row.metric === key && counts(row) ? total + row.value : total), 0);
  return IMPACT_METRICS.map(({ key, label }) => ({ key, label, before: sum(before, key), after: after && sum(after, key) }));
}
