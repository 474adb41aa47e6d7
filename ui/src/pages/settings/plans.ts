// The plan metrics and the plan table's filter.
import type { PlanRow } from "./imports";

export const PLAN_METRICS = [
  { key: "plan_units", label: "Заказы (шт)" },
  { key: "plan_revenue", label: "Выручка (руб)" },
  { key: "plan_profit", label: "Прибыль (руб)" },
  { key: "plan_buyouts", label: "Выкупы (шт)" },
  { key: "plan_ad_spend", label: "Расходы рекл. (руб)" },
  { key: "plan_margin_pct", label: "Рентабельность (%)" },
];

export const planKey = (row: PlanRow) => [row.date, row.product_id, row.plan_metric].join("_");

/** By the product id's text, and by dates compared as "YYYY-MM-DD" texts. */
export function filterPlans(rows: PlanRow[], search: string, dateFrom: string, dateTo: string): PlanRow[] {
  const needle = search.trim();
  return rows.filter(
    (row) =>
      (!needle || String(row.product_id).includes(needle)) && (!dateFrom || row.date >= dateFrom) && (!dateTo || row.date <= dateTo),
  );
}
