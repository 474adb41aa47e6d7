// The plan metrics and the plan table's pages and filter.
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

/** The table's rows a page at a time. */
export const PLAN_PAGE = 50;

/** A stored plan as the table's pages list it, with its place in their order. */
export interface StoredPlan extends PlanRow {
  id: number;
}

export const planPlace = (row: StoredPlan) => ({ date: row.date, product_id: row.product_id, id: row.id });

/** The table's filter as the native side reads it: the product ids whose text holds the trimmed
 * search, and the dates from and up to the two days, compared as "YYYY-MM-DD" texts. */
export const planQuery = (search: string, dateFrom: string, dateTo: string) => ({
  search: search.trim(),
  date_from: dateFrom,
  date_to: dateTo,
  limit: PLAN_PAGE,
});
