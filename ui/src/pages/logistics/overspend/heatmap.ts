// The route heat map's cells, keyed "{warehouse_fo}|{destination_fo}": orders from the localization
// report, overspend from the ₽ report, one axis for rows and columns, colours and tooltips.
import { districtAxis } from "../districts";
import { formatQuantity, formatRubCompact, formatRubSigned } from "../format";
import { pluralRu } from "../../../shared/plural";
import type { HeatmapRow, RubReport } from "../types";

export type HeatmapMetric = "rub" | "orders";

export interface HeatCell {
  orders: number | null;
  isLocal: boolean;
  isTransfer: boolean;
  overspend: number | null;
}

export const cellKey = (warehouseFo: string, destinationFo: string) => `${warehouseFo}|${destinationFo}`;

export function buildCells(heatmap: HeatmapRow[], routes: RubReport["routes"]): Map<string, HeatCell> {
  const cells = new Map<string, HeatCell>();
  for (const row of heatmap)
    cells.set(cellKey(row.warehouse_fo, row.destination_fo), {
      orders: row.orders,
      isLocal: row.is_local,
      isTransfer: row.warehouse_fo !== row.destination_fo,
      overspend: null,
    });
  for (const route of routes) {
    const key = cellKey(route.warehouse_fo, route.destination_fo);
    const cell = cells.get(key);
    if (cell) {
      cell.overspend = route.overspend;
      cell.isTransfer = route.route_class === "transfer";
    } else
      cells.set(key, {
        orders: null,
        isLocal: route.route_class === "local",
        isTransfer: route.route_class === "transfer",
        overspend: route.overspend,
      });
  }
  return cells;
}

export const axisOf = (cells: Map<string, HeatCell>): string[] => districtAxis([...cells.keys()].flatMap((key) => key.split("|")));

export interface Scales {
  maxOrders: number;
  maxOverspend: number;
}

export function scalesOf(cells: Map<string, HeatCell>): Scales {
  let maxOrders = 0;
  let maxOverspend = 0;
  for (const cell of cells.values()) {
    if (cell.orders !== null) maxOrders = Math.max(maxOrders, cell.orders);
    if (cell.overspend !== null) maxOverspend = Math.max(maxOverspend, Math.abs(cell.overspend));
  }
  return { maxOrders, maxOverspend };
}

export interface CellLook {
  /** "muted", or the colour token and its alpha. */
  background: "muted" | { color: "error" | "success"; alpha: string };
  text: string;
  tooltip: string;
}

export function cellLook(cell: HeatCell, warehouseFo: string, destinationFo: string, metric: HeatmapMetric, scales: Scales): CellLook {
  const route = `${warehouseFo} → ${destinationFo}: `;
  const kind = cell.isTransfer ? "трансфер" : "локально";
  if (metric === "rub") {
    const over = cell.overspend;
    const share = over === null || scales.maxOverspend === 0 ? 0 : Math.min(1, Math.abs(over) / scales.maxOverspend);
    return {
      background: over === null ? "muted" : { color: over > 0 ? "error" : "success", alpha: (0.12 + 0.55 * share).toFixed(2) },
      text: over === null ? "—" : formatRubCompact(over),
      tooltip: `${route}${over === null ? "нет атрибуции" : `перерасход ${formatRubSigned(over)}`} · ${kind}. Клик — разбивка по складам и областям.`,
    };
  }
  const orders = cell.orders;
  const share = orders === null || scales.maxOrders === 0 ? 0 : orders / scales.maxOrders;
  return {
    background: orders === null ? "muted" : { color: cell.isLocal ? "success" : "error", alpha: (0.12 + 0.5 * share).toFixed(2) },
    text: orders === null ? "—" : formatQuantity(orders),
    tooltip: `${route}${formatQuantity(orders ?? 0)} ${pluralRu(orders ?? 0, "заказ", "заказа", "заказов")} · ${kind}. Клик — разбивка.`,
  };
}
