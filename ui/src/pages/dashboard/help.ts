// The help map of the popovers: the database's entries by metric, completed by built-in entries
// for the advertising and return figures the database does not describe. The database's win.
import type { HelpEntry } from "./types";

type BuiltIn = Omit<HelpEntry, "metric">;

const BUILT_IN: Record<string, BuiltIn> = {
  cpo: {
    title: "CPO (стоимость заказа)",
    description: "Сколько рекламного бюджета уходит на один заказ из рекламы.",
    formula: "Рекламный расход / Рекламные заказы",
    interpretation: "✅ ниже 15% цены товара · ⚠️ 15–30% · ❌ выше 30% цены товара",
  },
  cps: {
    title: "CPS (стоимость выкупа)",
    description: "Рекламный расход на один выкупленный заказ с учётом процента выкупа.",
    formula: "Рекламный расход / (Рекламные заказы × % выкупа)",
    interpretation: "✅ ниже 20% цены товара · ⚠️ 20–35% · ❌ выше 35% цены товара",
  },
  cpl: {
    title: "CPL (стоимость корзины)",
    description: "Сколько стоит одно добавление товара в корзину из рекламы.",
    formula: "Рекламный расход / Добавления в корзину",
    interpretation: "✅ снижается со временем · ⚠️ растёт 2 недели подряд · ❌ выше стоимости заказа конкурентов",
  },
  rpm: {
    title: "RPM (доход на 1000 показов)",
    description: "Рекламная выручка на тысячу показов рекламы.",
    formula: "Рекламная выручка / Показы × 1000",
    interpretation: "✅ выше CPM в 3+ раза · ⚠️ в 1–3 раза · ❌ ниже CPM",
  },
  c1000: {
    title: "C-1000 (корзин на 1000 показов)",
    description: "Сколько добавлений в корзину дают тысяча показов рекламы.",
    formula: "Добавления в корзину / Показы × 1000",
    interpretation: "✅ выше 10 · ⚠️ 3–10 · ❌ ниже 3",
  },
  o1000: {
    title: "O-1000 (заказов на 1000 показов)",
    description: "Сколько заказов дают тысяча показов рекламы.",
    formula: "Рекламные заказы / Показы × 1000",
    interpretation: "✅ выше 3 · ⚠️ 1–3 · ❌ ниже 1",
  },
  drr: {
    title: "DRR (доля рекламных расходов)",
    description: "Какая доля рекламной выручки уходит на рекламу.",
    formula: "Рекламный расход / Рекламная выручка × 100%",
    interpretation: "✅ ниже 10% · ⚠️ 10–20% · ❌ выше 20%",
  },
  roas: {
    title: "ROAS (окупаемость рекламы)",
    description: "Сколько рублей рекламной выручки приносит один рубль рекламы.",
    formula: "Рекламная выручка / Рекламный расход",
    interpretation: "✅ 5 и выше · ⚠️ 2–5 · ❌ ниже 2",
  },
  ad_profit: {
    title: "Ad Profit (прибыль рекламы)",
    description: "Рекламная выручка за вычетом рекламного расхода, до себестоимости и комиссий.",
    formula: "Рекламная выручка − Рекламный расход",
    interpretation: "✅ растёт вместе с расходом · ⚠️ стоит на месте · ❌ отрицательная",
  },
  ad_share: {
    title: "Ad Share (доля рекламных заказов)",
    description: "Какая часть всех заказов пришла из рекламы.",
    formula: "Рекламные заказы / Все заказы × 100%",
    interpretation: "✅ 20–40% · ⚠️ выше 60%: продажи держатся на рекламе · ❌ выше 80%",
  },
  spend: {
    title: "Ad Spend (рекламные расходы)",
    description: "Сумма, списанная за рекламу за период.",
    formula: "Σ расходов по кампаниям",
    interpretation: "✅ растёт вместе с выручкой · ⚠️ растёт быстрее выручки · ❌ растёт при падении выручки",
  },
  revenue: {
    title: "Ad Revenue (рекламная выручка)",
    description: "Сумма заказов, пришедших из рекламы.",
    formula: "Σ суммы заказов по кампаниям",
    interpretation: "✅ растёт быстрее расходов · ⚠️ растёт вровень · ❌ падает при росте расходов",
  },
  orders: {
    title: "Ad Orders (рекламные заказы)",
    description: "Число заказов, пришедших из рекламы.",
    formula: "Σ заказов по кампаниям",
    interpretation: "✅ растёт · ⚠️ стоит на месте · ❌ падает при прежнем бюджете",
  },
  views: {
    title: "Views (показы)",
    description: "Сколько раз реклама была показана покупателям.",
    formula: "Σ показов по кампаниям",
    interpretation: "✅ стабильны или растут · ⚠️ резко упали · ❌ близки к нулю при активных кампаниях",
  },
  clicks: {
    title: "Clicks (клики)",
    description: "Сколько раз покупатели перешли в карточку из рекламы.",
    formula: "Σ кликов по кампаниям",
    interpretation: "✅ растут вместе с показами · ⚠️ растут медленнее показов · ❌ падают при росте показов",
  },
  ctr: {
    title: "CTR (кликабельность)",
    description: "Доля показов, закончившихся кликом.",
    formula: "Клики / Показы × 100%",
    interpretation: "✅ выше 3% · ⚠️ 1–3% · ❌ ниже 1%",
  },
  cpc: {
    title: "CPC (стоимость клика)",
    description: "Сколько в среднем стоит один клик по рекламе.",
    formula: "Рекламный расход / Клики",
    interpretation: "✅ стабилен или снижается · ⚠️ вырос на 30% · ❌ вырос вдвое",
  },
  cr: {
    title: "CR (конверсия в заказ)",
    description: "Доля кликов, закончившихся заказом.",
    formula: "Рекламные заказы / Клики × 100%",
    interpretation: "✅ выше 5% · ⚠️ 2–5% · ❌ ниже 2%",
  },
  acos: {
    title: "ACOS (расход к рекламной выручке)",
    description: "Доля рекламной выручки, потраченная на рекламу (то же, что DRR рекламы).",
    formula: "Рекламный расход / Рекламная выручка × 100%",
    interpretation: "✅ ниже 10% · ⚠️ 10–25% · ❌ выше 25%",
  },
  cpm: {
    title: "CPM (цена 1000 показов)",
    description: "Сколько стоит тысяча показов рекламы.",
    formula: "Рекламный расход / Показы × 1000",
    interpretation: "✅ ниже RPM · ⚠️ близко к RPM · ❌ выше RPM",
  },
  tacoo: {
    title: "TACOO (расход ко всем заказам)",
    description: "Рекламный расход как доля всех заказов кабинета, а не только рекламных.",
    formula: "Рекламный расход / Сумма всех заказов × 100%",
    interpretation: "✅ ниже 5% · ⚠️ 5–12% · ❌ выше 12%",
  },
  tacos: {
    title: "TACOS (расход ко всем выкупам)",
    description: "Рекламный расход как доля всей выручки по выкупам.",
    formula: "Рекламный расход / Выручка по выкупам × 100%",
    interpretation: "✅ ниже 7% · ⚠️ 7–15% · ❌ выше 15%",
  },
  blended_cpo: {
    title: "Blended CPO (расход на любой заказ)",
    description: "Рекламный расход, разложенный на все заказы кабинета.",
    formula: "Рекламный расход / Все заказы",
    interpretation: "✅ снижается · ⚠️ стоит на месте при росте бюджета · ❌ растёт",
  },
  roi: {
    title: "ROI (возврат на инвестиции)",
    description: "Сколько чистой прибыли приносит каждый рубль вложенных затрат.",
    formula: "Чистая прибыль / (Комиссия + Себестоимость + Внешние расходы + Налог) × 100%",
    interpretation: "✅ выше 30% · ⚠️ 10–30% · ❌ ниже 10%",
  },
  roce: {
    title: "ROCE (возврат на себестоимость)",
    description: "Сколько чистой прибыли приносит каждый рубль себестоимости проданного товара.",
    formula: "Чистая прибыль / Себестоимость × 100%",
    interpretation: "✅ выше 50% · ⚠️ 20–50% · ❌ ниже 20%",
  },
};

/** The built-in entry of a key, for the popovers of sections the database does not describe. */
export const builtInHelp = (metric: string): HelpEntry | undefined =>
  BUILT_IN[metric] ? { metric, ...BUILT_IN[metric] } : undefined;

/** Metric key → help entry: every database row, then the built-in entries for keys not yet present. */
export function buildHelpMap(rows: HelpEntry[]): Record<string, HelpEntry> {
  const map: Record<string, HelpEntry> = {};
  for (const [metric, entry] of Object.entries(BUILT_IN)) map[metric] = { metric, ...entry };
  for (const row of rows) map[row.metric] = row;
  return map;
}
