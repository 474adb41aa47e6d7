// ABC by profit or revenue (Pareto of the positive measures) and XYZ by the stability of daily
// orders or revenue (coefficient of variation), over the measures of every product of the
// selected period.
import { escapeMarkup } from "../../../shared/charts/charts";
import { formatPercent } from "../../../shared/format";
import type { AbcProducts } from "../types";

export type AbcBy = "profit" | "revenue";
export type XyzBy = "orders" | "revenue";
/** How the ABC/XYZ block shows its items. */
export type AbcView = "pareto" | "matrix" | "table";
export type Category = "A" | "B" | "C";
export type XyzClass = "X" | "Y" | "Z";

export interface AbcItem {
  nm_id: number;
  name: string;
  profit: number;
  revenue: number;
  orders: number;
  profitability: number;
  share: number;
  cumulative: number;
  category: Category;
  cv: number;
  xyz: XyzClass;
  combined: string;
}

export const CATEGORY_COLOUR: Record<Category, string> = { A: "#22c55e", B: "#eab308", C: "#ef4444" };
export const XYZ_COLOUR: Record<XyzClass, string> = { X: "#3b82f6", Y: "#a855f7", Z: "#f97316" };

export const COMBINED: Record<string, { colour: string; description: string }> = {
  AX: { colour: "#15803d", description: "Высокий доход, стабильный спрос — основа бизнеса" },
  AY: { colour: "#22c55e", description: "Высокий доход, умеренные колебания — требуют внимания" },
  AZ: { colour: "#86efac", description: "Высокий доход, хаотичный спрос — риск дефицита/излишков" },
  BX: { colour: "#a16207", description: "Средний доход, стабильный спрос — надёжные товары" },
  BY: { colour: "#eab308", description: "Средний доход, умеренные колебания — стандартная группа" },
  BZ: { colour: "#fde68a", description: "Средний доход, хаотичный спрос — мониторинг остатков" },
  CX: { colour: "#b91c1c", description: "Низкий доход, стабильный спрос — кандидаты на вывод" },
  CY: { colour: "#ef4444", description: "Низкий доход, умеренные колебания — пересмотреть ассортимент" },
  CZ: { colour: "#fca5a5", description: "Низкий доход, хаотичный спрос — первые на вывод" },
};

const xyzOf = (cv: number): XyzClass => (cv <= 10 ? "X" : cv <= 25 ? "Y" : "Z");

export function abcXyzItems(products: AbcProducts, abcBy: AbcBy, xyzBy: XyzBy): AbcItem[] {
  const cvs = xyzBy === "orders" ? products.cv_orders : products.cv_revenue;
  const measured = products.nm_id.map((nm_id, index) => ({
    nm_id,
    name: products.name[index],
    profit: products.profit[index],
    revenue: products.revenue[index],
    orders: products.orders[index],
    profitability: products.profitability[index],
    cv: cvs[index],
  }));
  const measure = (item: { profit: number; revenue: number }) => (abcBy === "profit" ? item.profit : item.revenue);
  measured.sort((a, b) => measure(b) - measure(a));
  const total = measured.reduce((sum, item) => sum + Math.max(0, measure(item)), 0);
  let cumulative = 0;
  return measured.map((item) => {
    const value = measure(item);
    let share = 0;
    let category: Category = "C";
    let itemCumulative = 100;
    if (value > 0) {
      share = (value / total) * 100;
      cumulative += share;
      itemCumulative = cumulative;
      category = cumulative <= 80 ? "A" : cumulative <= 95 ? "B" : "C";
    }
    const xyz = xyzOf(item.cv);
    return { ...item, share, cumulative: itemCumulative, category, xyz, combined: `${category}${xyz}` };
  });
}

export const categoryCounts = (items: AbcItem[]): Record<Category, number> => {
  const counts = { A: 0, B: 0, C: 0 };
  for (const item of items) counts[item.category] += 1;
  return counts;
};

/** A matrix cell's names: the first three, cut to 22 characters plus "…", and how many more. */
export function matrixNames(items: AbcItem[]): { shown: { text: string; title: string }[]; more: number } {
  return {
    shown: items.slice(0, 3).map((item) => ({
      text: item.name.length > 22 ? `${item.name.slice(0, 22)}…` : item.name,
      title: `${item.name} (${item.nm_id})`,
    })),
    more: Math.max(0, items.length - 3),
  };
}

const money = (value: number) => `${Math.round(value)} ₽`;

/** The Pareto bars: the first 30 items with an `nm_id`, the first at the top, coloured by category. */
export function paretoOption(items: AbcItem[], abcBy: AbcBy, xyzBy: XyzBy) {
  const shown = items.filter((item) => item.nm_id > 0).slice(0, 30);
  const tooltip = (item: AbcItem) =>
    [
      `<b>${escapeMarkup(item.name)}</b>`,
      `Артикул: ${item.nm_id}`,
      `Прибыль: ${money(item.profit)}`,
      `Выручка: ${money(item.revenue)}`,
      `Заказы: ${Math.round(item.orders)} шт`,
      `Чистая рент.: ${formatPercent(item.profitability)}`,
      `Доля: ${formatPercent(item.share)} | Кум.: ${formatPercent(item.cumulative)}`,
      `Стабильность ${xyzBy === "orders" ? "заказов" : "выручки"}: ${formatPercent(item.cv)}`,
      `Группа: <span style="color:${CATEGORY_COLOUR[item.category]}">${item.category}</span><span style="color:${XYZ_COLOUR[item.xyz]}">${item.xyz}</span>`,
    ].join("<br/>");
  return {
    height: paretoHeight(items.length),
    option: {
      grid: { left: 90, right: 20, top: 10, bottom: 30 },
      tooltip: { trigger: "item" as const, formatter: (params: unknown) => tooltip(shown[(params as { dataIndex: number }).dataIndex]) },
      xAxis: { type: "value" as const },
      yAxis: { type: "category" as const, inverse: true, data: shown.map((item) => String(item.nm_id)) },
      series: [
        {
          type: "bar" as const,
          data: shown.map((item) => ({
            value: abcBy === "profit" ? item.profit : item.revenue,
            itemStyle: { color: CATEGORY_COLOUR[item.category] },
          })),
        },
      ],
    },
  };
}

export const paretoHeight = (count: number): number => Math.max(250, Math.min(count, 30) * 22 + 40);
