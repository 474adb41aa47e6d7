// The stock tab's figures over yesterday's stocks: the snapshot's rows and their sums, the status
// and buyout cell of a row, the texts of the planning table and its sorting.
import { formatCount, formatDecimal, MISSING } from "../../../shared/format";
import type { StockRow } from "../types";

export interface StockSummary {
  snapshotDate: string;
  rows: StockRow[];
  inStock: number;
  stockValue: number;
  averageDays: number;
  toReorder: number;
  hasSales: boolean;
}

/** The rows of the latest date under the SKU filter and the five figures of the cards. */
export function stockSummary(stocks: StockRow[], skuId: number | null, safetyDays: number): StockSummary {
  const chosen = stocks.filter((row) => skuId === null || row.nm_id === skuId);
  const snapshotDate = chosen.reduce((latest, row) => (row.date > latest ? row.date : latest), "");
  const rows = chosen.filter((row) => row.date === snapshotDate);
  const selling = rows.filter((row) => row.stock_count > 0 && row.orders_per_day > 0);
  const units = selling.reduce((sum, row) => sum + row.stock_count, 0);
  return {
    snapshotDate,
    rows,
    inStock: rows.filter((row) => row.stock_count > 0).length,
    stockValue: rows.reduce((sum, row) => sum + (row.stock_sum ?? 0), 0),
    averageDays: units > 0 ? selling.reduce((sum, row) => sum + row.days_left * row.stock_count, 0) / units : 0,
    toReorder: rows.filter((row) => row.days_till_order <= safetyDays && row.orders_per_day > 0).length,
    hasSales: rows.some((row) => row.orders_per_day > 0),
  };
}

/** The card shows at most 999 days. */
export const shownAverageDays = (days: number): number => Math.min(days, 999);

export interface Cell {
  icon?: string;
  label: string;
  color: string;
  title: string;
}

export function stockStatus(row: Pick<StockRow, "days_till_order" | "orders_per_day">, safetyDays: number): Cell {
  const status = (icon: string, label: string, color: string): Cell => ({ icon, label, color, title: label });
  if (row.orders_per_day <= 0) return status("⚪", "Нет продаж", "#6b7280");
  if (row.days_till_order <= 0) return status("🔴", "Срочно заказывать", "#ef4444");
  if (row.days_till_order <= safetyDays) return status("🟡", "Пора планировать", "#f59e0b");
  return status("🟢", "Запас в норме", "#22c55e");
}

export function buyoutCell(rate: number | null): Cell {
  if (rate === null || rate === undefined)
    return { label: MISSING, color: "#6b7280", title: "Недостаточно истории (< 5 заказов за 30 дней) — supply_plan считается по формуле v1" };
  const label = `${Math.round(rate * 100)}%`;
  if (rate >= 0.8) return { label, color: "#22c55e", title: "Высокий выкуп — мало возвратов" };
  if (rate >= 0.5) return { label, color: "#f59e0b", title: "Средний выкуп — возвраты заметно влияют на план поставки" };
  return { label, color: "#ef4444", title: "Низкий выкуп — большая доля возвратов, план поставки увеличен" };
}

const selling = (row: StockRow) => row.orders_per_day > 0;

/** The texts of a row's number columns. */
export function stockCells(row: StockRow) {
  return {
    stock: formatCount(row.stock_count),
    ordersPerDay: selling(row) ? formatDecimal(row.orders_per_day, 1) : MISSING,
    daysLeft: !selling(row) || row.days_left >= 9000 ? "∞" : String(Math.round(row.days_left)),
    daysTillOrder: selling(row) ? String(Math.round(row.days_till_order)) : MISSING,
    supplyPlan: selling(row) ? formatCount(row.supply_plan) : MISSING,
  };
}

export type StockSortKey = "days_till_order" | "nm_id" | "stock_count" | "orders_per_day" | "buyout_rate_30d" | "days_left" | "supply_plan";

export const STOCK_COLUMNS: { header: string; key: StockSortKey | null; title?: string }[] = [
  { header: "Статус", key: "days_till_order" },
  { header: "SKU", key: "nm_id" },
  { header: "Название", key: null },
  { header: "Остаток", key: "stock_count" },
  { header: "Заказ/день", key: "orders_per_day" },
  { header: "Выкуп %", key: "buyout_rate_30d", title: "Доля выкупа за 30 дней — учитывается в supply_plan v2" },
  { header: "Дней остаток", key: "days_left" },
  { header: "Дней до заказа", key: "days_till_order" },
  { header: "К заказу (шт)", key: "supply_plan" },
];
