// The regional view of the speed report: one row per demand region with its main warehouse, a
// health badge and the stock there; the region × warehouse matrix; a SKU's coverage in a district.
import { DISTRICT_ORDER } from "../districts";
import { formatQuantity } from "../format";
import type { PriorityCell } from "../speed/speed";
import { formatDecimal } from "../../../shared/format";

export interface RegionDemand {
  region_id: number;
  region_label: string;
  orders: number;
}
export interface OfficeStock {
  office_name: string;
  total_stock: number;
}
export interface RegionHealth {
  region_id: number;
  demanded_skus: number;
  skus_without_fo_stock: number;
}

export type HealthKind = "risk" | "stable" | "spread" | "empty" | "stock_empty" | "stock_partial";
export type StockKind = "unknown" | "zero" | "low" | "ok";

export interface RegionRow {
  region_id: number;
  label: string;
  orders: number;
  main: PriorityCell | null;
  alts: PriorityCell[];
  healthKind: HealthKind;
  healthLabel: string;
  mainStock: number | null;
  mainStockKind: StockKind;
  critical: boolean;
}

export const LOW_STOCK = 100;
export const MATRIX_WIDTH = 20;
const TOP_REGIONS = 5;

const HEALTH_LABELS: Record<"risk" | "stable" | "spread" | "empty", string> = {
  risk: "🔒 один склад",
  stable: "✅ стабильно",
  spread: "⚠️ распылено",
  empty: "🚫 нет данных",
};

/** The twelve matrix regions; ids 3 to 10 are the federal districts. */
export const MATRIX_REGIONS: [number, string][] = [
  [1, "Москва"],
  [2, "МО"],
  ...DISTRICT_ORDER.map((fo, i): [number, string] => [i + 3, fo]),
  [11, "Иркутск"],
  [12, "ЕАЭС"],
];
export const districtOfRegion = (regionId: number): string | null => (regionId >= 3 && regionId <= 10 ? DISTRICT_ORDER[regionId - 3] : null);

function groupByRegion(cells: PriorityCell[]): Map<number, PriorityCell[]> {
  const groups = new Map<number, PriorityCell[]>();
  for (const cell of cells) groups.set(cell.region_id, [...(groups.get(cell.region_id) ?? []), cell]);
  for (const group of groups.values()) group.sort((a, b) => b.selection_rate - a.selection_rate);
  return groups;
}

export function cellHealth(group: PriorityCell[]): "risk" | "stable" | "spread" | "empty" {
  const [main, second] = group;
  if (!main || group.every((cell) => cell.selection_rate < 0.05)) return "empty";
  if (main.selection_rate >= 0.8 && (!second || second.selection_rate < 0.2)) return "risk";
  if (main.selection_rate < 0.3 && group.filter((cell) => cell.selection_rate >= 0.1).length >= 3) return "spread";
  return "stable";
}

const stockKind = (stock: number | null): StockKind => (stock === null ? "unknown" : stock === 0 ? "zero" : stock < LOW_STOCK ? "low" : "ok");

export function regionRows(demand: RegionDemand[], cells: PriorityCell[], stocks: OfficeStock[], health: RegionHealth[]): RegionRow[] {
  const groups = groupByRegion(cells);
  const stockByOffice = new Map(stocks.map((row) => [row.office_name, row.total_stock]));
  const healthByRegion = new Map(health.map((row) => [row.region_id, row]));
  const rows = demand.map((region): RegionRow => {
    const group = groups.get(region.region_id) ?? [];
    const main = group[0] ?? null;
    const mainStock = main?.office_name != null ? (stockByOffice.get(main.office_name) ?? null) : null;
    let healthKind: HealthKind = cellHealth(group);
    let healthLabel = HEALTH_LABELS[healthKind as keyof typeof HEALTH_LABELS];
    const stockHealth = healthByRegion.get(region.region_id);
    if (stocks.length > 0 && region.orders > 0 && stockHealth && stockHealth.demanded_skus > 0 && stockHealth.skus_without_fo_stock > 0) {
      if (stockHealth.skus_without_fo_stock >= stockHealth.demanded_skus) {
        healthKind = "stock_empty";
        healthLabel = "🚨 нет стока в ФО";
      } else {
        healthKind = "stock_partial";
        healthLabel = `⚠️ ${stockHealth.skus_without_fo_stock}/${stockHealth.demanded_skus} без стока`;
      }
    }
    return {
      region_id: region.region_id,
      label: region.region_label,
      orders: region.orders,
      main,
      alts: group.slice(1).filter((cell) => cell.selection_rate >= 0.1).slice(0, 2),
      healthKind,
      healthLabel,
      mainStock,
      mainStockKind: stockKind(mainStock),
      critical: false,
    };
  });
  const top = [...rows].sort((a, b) => b.orders - a.orders).slice(0, TOP_REGIONS);
  for (const row of top)
    row.critical = row.orders > 0 && (row.healthKind === "risk" || row.healthKind === "stock_empty" || row.mainStockKind === "zero");
  return rows;
}

export function stockChip(kind: StockKind, stock: number | null): { text: string; title: string } {
  const n = formatQuantity(stock ?? 0);
  switch (kind) {
    case "unknown":
      return { text: "—", title: "Остаток неизвестен — нажмите «🔄 Обновить остатки по складам» во вкладке «План поставки»" };
    case "zero":
      return { text: `🚨 ${n}`, title: "Остаток ноль — главный склад работать не может" };
    case "low":
      return { text: `⚠️ ${n}`, title: `Низкий остаток (< ${LOW_STOCK} шт) — кандидат на пополнение` };
    case "ok":
      return { text: `✅ ${n}`, title: `Достаточный остаток: ${n} шт` };
  }
}

/** The 20 warehouses the marketplace chose most, summed over all regions, most active first. */
export function matrixWarehouses(cells: PriorityCell[]): { wh_id: number; name: string; total: number }[] {
  const totals = new Map<number, { wh_id: number; name: string; total: number }>();
  for (const cell of cells) {
    const entry = totals.get(cell.wh_id) ?? { wh_id: cell.wh_id, name: cell.office_name || `#${cell.wh_id}`, total: 0 };
    entry.total += cell.selection_rate;
    totals.set(cell.wh_id, entry);
  }
  return [...totals.values()].sort((a, b) => b.total - a.total).slice(0, MATRIX_WIDTH);
}

export const rateLevel = (rate: number | null | undefined): "empty" | "low" | "medium" | "high" =>
  !rate ? "empty" : rate < 0.3 ? "low" : rate < 0.7 ? "medium" : "high";

export interface StockInFo {
  nm_id: number;
  units_in_fo: number;
  total_units: number;
  max_other_fo: { fo: string; units: number } | null;
}

export interface CoverageSummary {
  rate: number;
  rateText: string;
  unitsInFo: number;
  total: number;
  gaugePct: number;
  bandKind: "crit" | "warn" | "ok" | "over";
  recKind: "action" | "crit" | "warn" | "ok" | "over";
  badgeIcon: string;
  badgeText: string;
  daysText: string;
  recIcon: string;
  recTitle: string;
  recDetail: string;
}

export function coverageSummary(orders: number, stock: StockInFo | null, fo: string): CoverageSummary {
  const rate = orders / 30;
  const rateText = formatDecimal(rate, 1);
  const unitsInFo = stock?.units_in_fo ?? 0;
  const total = stock?.total_units ?? 0;
  const other = stock?.max_other_fo && stock.max_other_fo.units > 0 ? stock.max_other_fo : null;
  const days = unitsInFo <= 0 ? 0 : unitsInFo / Math.max(rate, 0.001);
  const d = Math.round(days);
  const base = { rate, rateText, unitsInFo, total, gaugePct: unitsInFo <= 0 ? 0 : (Math.min(days, 90) / 90) * 100 };
  const dd = `~${d} дн`;
  const units = other ? formatQuantity(other.units) : "";
  const pick = (
    bandKind: CoverageSummary["bandKind"],
    recKind: CoverageSummary["recKind"],
    badgeIcon: string,
    badgeText: string,
    recIcon: string,
    recTitle: string,
    recDetail: string,
  ): CoverageSummary => ({ ...base, bandKind, recKind, badgeIcon, badgeText, daysText: badgeText, recIcon, recTitle, recDetail });
  if (unitsInFo <= 0)
    return other
      ? pick("crit", "action", "🚨", "нет в ФО", "🔄", `Трансфер из ${other.fo}`, `В ${fo} стока нет, спрос ~${rateText} шт/день. Доступно ${units} шт в ${other.fo} — перевезти сюда.`)
      : pick("crit", "crit", "🚨", "нет стока", "🚨", "Нет стока нигде", `Спрос ~${rateText} шт/день, остатка нет ни в одном ФО. Нужно пополнение.`);
  if (days < 7)
    return other
      ? pick("crit", "action", "🚨", dd, "🔄", `Срочный трансфер из ${other.fo}`, `Остаток на ${dd} при темпе ~${rateText} шт/день. Доступно ${units} шт в ${other.fo}.`)
      : pick("crit", "crit", "🚨", dd, "🚨", "Критический остаток", `Остаток на ${dd} при темпе ~${rateText} шт/день. Срочно пополнить.`);
  if (days < 30)
    return pick(
      "warn",
      "warn",
      "⚠️",
      dd,
      "⚠️",
      "Скоро кончится",
      `Хватит на ${dd} при текущем темпе — запланируйте пополнение${other ? `; есть ${units} шт в ${other.fo}` : ""}.`,
    );
  if (days <= 180) return pick("ok", "ok", "✅", dd, "✅", "Запас в норме", `Хватит на ${dd} при текущем темпе. Действий не требуется.`);
  return pick("over", "over", "✅", dd, "📦", "Избыток — не пополнять", `Хватит на ${dd}. Замороженный сток — рассмотрите перераспределение в дефицитные ФО.`);
}
