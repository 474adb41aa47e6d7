// The supplies tab's labels, badge colours, search and sync depth.
import type { Supply } from "./costPrices";

const STATUS_LABELS: Record<number, string> = {
  1: "Не запланировано",
  2: "Запланировано",
  3: "Отгрузка разрешена",
  4: "Идёт приёмка",
  5: "Принято",
  6: "Отгружено на воротах",
};

const BOX_TYPE_LABELS: Record<number, string> = { 0: "Виртуальная", 1: "Короба", 2: "Короба", 5: "Монопаллеты", 6: "Суперсейф" };

export const statusLabel = (statusId: number) => STATUS_LABELS[statusId] ?? `Статус ${statusId}`;
export const boxTypeLabel = (boxTypeId: number) => BOX_TYPE_LABELS[boxTypeId] ?? `Тип ${boxTypeId}`;

/** Background and text colour of the status badge: accepted green, shipped at the gate cyan, else grey. */
export function statusColours(statusId: number): { background: string; color: string } {
  if (statusId === 5) return { background: "rgba(34,197,94,0.15)", color: "#22c55e" };
  if (statusId === 6) return { background: "rgba(6,182,212,0.15)", color: "#06b6d4" };
  return { background: "rgba(107,114,128,0.15)", color: "#6b7280" };
}

export const DEFAULT_DEPTH_DAYS = 90;

/** The depth typed in days; empty, 0 or unreadable is the default. */
export function depthDays(text: string): number {
  const days = Number.parseInt(text, 10);
  return Number.isNaN(days) || days === 0 ? DEFAULT_DEPTH_DAYS : days;
}

export const warehouseOf = (supply: Supply): string => supply.actual_warehouse_name || supply.warehouse_name || "";

export function searchSupplies(supplies: Supply[], search: string): Supply[] {
  const needle = search.trim().toLowerCase();
  if (!needle) return supplies;
  return supplies.filter(
    (supply) =>
      String(supply.wb_supply_id).includes(needle) ||
      (supply.warehouse_name ?? "").toLowerCase().includes(needle) ||
      (supply.actual_warehouse_name ?? "").toLowerCase().includes(needle),
  );
}
