// The profit leak detector: cost items whose share of revenue is above the products' median or
// above the preceding period, weighed by the roubles they cost, at most three.
import type { MetricRow } from "./rows";

export interface LeakItemSpec {
  key: string;
  label: string;
  causes: string[];
  checks: string[];
}

export const LEAK_ITEMS: LeakItemSpec[] = [
  {
    key: "комиссия_факт_руб",
    label: "Комиссия WB",
    causes: ["Высокая категорийная комиссия", "Смена категории товара", "Рост эквайринговой ставки", "Увеличение НДС-базы"],
    checks: ["Процент комиссии в ЛК", "Категорию товара", "Справочные метрики: вознаграждение_вв_руб / ндс_вв_руб / эквайринг_руб"],
  },
  { key: "себестоимость_товара_руб", label: "Себестоимость", causes: ["Рост закупочных цен", "Изменение курса валют"], checks: ["Цены поставщиков", "Себестоимость в карточке"] },
  { key: "затраты_рекламу_руб", label: "Реклама", causes: ["Рост CPC в аукционе", "Низкий CTR креативов"], checks: ["CPC и CTR кампаний", "DRR по артикулам"] },
  { key: "логистика_общая_руб", label: "Логистика", causes: ["Рост возвратов", "Дальние склады отгрузки"], checks: ["% выкупа", "География складов"] },
  { key: "хранение_руб", label: "Хранение", causes: ["Избыток остатков", "Низкая оборачиваемость"], checks: ["Остатки по складам", "Скорость продаж"] },
  { key: "налог_руб", label: "Налог", causes: ["Рост выручки → рост налоговой базы"], checks: ["Ставку налога", "Систему налогообложения"] },
  { key: "штрафы_руб", label: "Штрафы", causes: ["Нарушение сроков поставки", "Брак / несоответствие"], checks: ["Отчёт по штрафам в ЛК", "Причины штрафов"] },
];

export type Severity = "critical" | "moderate" | "normal";
export type RiskLevel = "high" | "medium" | "low";

export interface Leak {
  item: LeakItemSpec;
  amount: number;
  share: number;
  previousAmount: number;
  impact: number;
  severity: Severity;
}

export interface LeakInputs {
  /** Period value of a key. */
  value: (key: string) => number;
  /** Previous value of a key, or null without a usable comparison. */
  previous: (key: string) => number | null;
  /** The period rows under the SKU filter. */
  rows: MetricRow[];
}

export function median(sorted: number[]): number {
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

/** Per cost item, the sorted shares of cost in revenue over the products that have revenue. */
export function productShares(rows: MetricRow[]): Map<string, number[]> {
  const costKeys = new Set(LEAK_ITEMS.map((item) => item.key));
  const products = new Map<number, { revenue: number; costs: Map<string, number> }>();
  for (const row of rows) {
    const isRevenue = row.metric === "выкупы_руб";
    if (!isRevenue && !costKeys.has(row.metric)) continue;
    const product = products.get(row.product_id) ?? { revenue: 0, costs: new Map<string, number>() };
    if (isRevenue) product.revenue += row.value ?? 0;
    else product.costs.set(row.metric, (product.costs.get(row.metric) ?? 0) + Math.abs(row.value ?? 0));
    products.set(row.product_id, product);
  }
  const shares = new Map<string, number[]>();
  for (const item of LEAK_ITEMS) {
    const list = [...products.values()]
      .filter((product) => product.revenue > 0)
      .map((product) => ((product.costs.get(item.key) ?? 0) / product.revenue) * 100)
      .sort((a, b) => a - b);
    shares.set(item.key, list);
  }
  return shares;
}

export function detectLeaks(inputs: LeakInputs): { leaks: Leak[]; level: RiskLevel } {
  const revenue = inputs.value("выкупы_руб");
  if (revenue <= 0) return { leaks: [], level: "low" };
  const shares = productShares(inputs.rows);
  const previousRevenue = inputs.previous("выкупы_руб");
  const leaks: Leak[] = [];
  for (const item of LEAK_ITEMS) {
    const amount = Math.abs(inputs.value(item.key));
    const share = (amount / revenue) * 100;
    const list = shares.get(item.key)!;
    const deviation = share - (list.length > 1 ? median(list) : share);
    const previous = previousRevenue === null ? null : inputs.previous(item.key);
    const previousAmount = previous === null ? 0 : Math.abs(previous);
    const previousShare = previousRevenue ? (previousAmount / previousRevenue) * 100 : 0;
    const trend = previous === null ? 0 : share - previousShare;
    const worst = Math.max(deviation, trend);
    const impact = worst > 0 ? (worst / 100) * revenue : 0;
    if (worst <= 0.5 && impact < 100) continue;
    const severity: Severity =
      worst > 5 || impact > 0.05 * revenue ? "critical" : worst > 2 || impact > 0.02 * revenue ? "moderate" : "normal";
    leaks.push({ item, amount, share, previousAmount, impact, severity });
  }
  const kept = leaks.sort((a, b) => b.impact - a.impact).slice(0, 3);
  return { leaks: kept, level: riskLevel(kept) };
}

function riskLevel(leaks: Leak[]): RiskLevel {
  const critical = leaks.filter((leak) => leak.severity === "critical").length;
  if (critical >= 2) return "high";
  if (critical === 1 || leaks.some((leak) => leak.severity === "moderate")) return "medium";
  return "low";
}
