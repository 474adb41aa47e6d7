// The explanation of the quantity to order, the title of the "К заказу (шт)" cell. It is computed
// here from the row and the constants; the quantity itself is shown as the native side read it.
import type { StockRow } from "../types";
import { formatDecimal } from "../../../shared/format";

const DEFAULT_RETURN_DAYS = 14;
const one = (value: number) => formatDecimal(value, 1);

export function supplyExplanation(row: StockRow, leadTimeDays: number, horizonDays: number): string {
  const o = row.orders_per_day;
  if (o <= 0) return "Нет продаж за 30 дней — supply_plan не рассчитывается";
  const window = leadTimeDays + horizonDays;
  const returns = Math.min(row.return_processing_days ?? DEFAULT_RETURN_DAYS, window);
  const v1 = row.buyout_rate_30d === null || row.buyout_rate_30d === undefined;
  // Without a buyout rate there is nothing to adjust by: the v1 demand is the window times o.
  const adjusted = v1 ? o : (row.adjusted_orders_per_day ?? o);
  const first = returns * o;
  const second = (window - returns) * adjusted;
  const demand = first + second;
  const toOrder = Math.max(0, demand - row.stock_count);
  const remainder = `${one(demand)} − ${one(row.stock_count)} (текущий остаток) = ${one(toOrder)} шт к заказу`;
  if (v1)
    return ["Формула v1 (недостаточно данных о выкупе):", `${one(window)}д × ${one(o)} шт/день = ${one(demand)} шт спроса`, remainder].join("\n");
  return [
    "Формула v2 (с учётом возврата):",
    `${one(returns)}д × ${one(o)} + ${one(window - returns)}д × ${one(adjusted)} = ${one(first)} + ${one(second)} = ${one(demand)} шт спроса`,
    remainder,
    "",
    `${one(adjusted)} = ${one(o)} шт/день × выкуп ${Math.round(row.buyout_rate_30d! * 100)}%`,
  ].join("\n");
}
