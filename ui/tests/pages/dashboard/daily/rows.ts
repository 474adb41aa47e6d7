// A metric row of the daily tab's tables, named after its product unless a name is given.
import type { MetricRow } from "../../../oracle/rows";

export const metricRow = (date: string, product_id: number, metric: string, value: number, product_name = `P${product_id}`): MetricRow => ({
  date,
  product_id,
  product_name,
  metric,
  value,
  unit: "",
  source: "test",
});
