// The two metric sets of the KPI panel: their entries in pool order, their groups, the featured
// defaults, and which way each value key is better.

export type MetricUnit = "руб" | "шт" | "%" | "";
export type Direction = "hi" | "lo" | "neutral";

export interface CatalogueEntry {
  id: string;
  valueKey: string;
  title: string;
  unit: MetricUnit;
  group: string;
  /** The value is drawn green at ≥ 0 and red below. */
  colored: boolean;
  /** Which way the value (and the secondary value) is better. */
  direction: Direction;
  secondaryKey?: string;
  secondaryUnit?: "шт";
}

export interface CatalogueGroup {
  key: string;
  label: string;
  ids: string[];
}

export interface MetricCatalogue {
  /** The suffix of the panel's local-storage keys. */
  storageKey: "daily" | "advertising";
  entries: CatalogueEntry[];
  groups: CatalogueGroup[];
  defaultFeatured: string[];
  defaultCharted: string[];
}

type Row = [
  id: string,
  valueKey: string,
  title: string,
  unit: MetricUnit,
  group: string,
  colored: boolean,
  direction: Direction,
  secondaryKey?: string,
];

const DAILY_ROWS: Row[] = [
  ["revenue", "выкупы_руб", "Выручка", "руб", "money", false, "hi"],
  ["net", "чистая_прибыль_руб", "Чистая прибыль", "руб", "money", true, "hi"],
  ["gmargin", "маржинальность_валовая_(без рекламы)_pct", "Валовая рент.", "%", "money", true, "hi"],
  ["nmargin", "рентабельность_чистая_(чистая, с учетом рекламы)_pct", "Чистая рент.", "%", "money", true, "hi"],
  ["drr", "drr_к_заказам_pct", "DRR", "%", "money", false, "lo"],
  ["roi", "roi", "ROI", "%", "money", true, "hi"],
  ["roce", "roce", "ROCE", "%", "money", true, "hi"],
  ["gprofit", "валовая_прибыль_руб", "Валовая прибыль", "руб", "money", true, "hi"],
  ["topay", "к_оплате_руб", "К перечислению", "руб", "money", false, "hi"],
  ["orders", "заказы_руб", "Заказы", "руб", "vol", false, "hi", "заказы_шт"],
  ["buyouts", "выкупы_руб", "Выкупы", "руб", "vol", false, "hi", "выкупы_шт"],
  ["returns", "возвраты_руб", "Возвраты", "руб", "vol", false, "lo", "возвраты_шт"],
  ["stock", "остаток_руб", "Остатки", "руб", "vol", false, "neutral", "остаток_шт"],
  ["commission", "комиссия_факт_руб", "Комиссия WB", "руб", "cost", false, "neutral"],
  ["logistics", "логистика_общая_руб", "Логистика", "руб", "cost", false, "lo"],
  ["storage", "хранение_руб", "Хранение", "руб", "cost", false, "lo"],
  ["cogs", "себестоимость_товара_руб", "Себестоимость", "руб", "cost", false, "lo"],
  ["tax", "налог_руб", "Налог", "руб", "cost", false, "neutral"],
  ["ads", "затраты_рекламу_руб", "Реклама", "руб", "cost", false, "lo"],
  ["penalty", "штрафы_руб", "Штрафы", "руб", "cost", false, "lo"],
  ["accept", "приёмка_руб", "Приёмка", "руб", "cost", false, "lo"],
  ["deductions", "удержания_руб", "Удержания", "руб", "cost", false, "lo"],
  ["compensations", "компенсации_руб", "Компенсации", "руб", "cost", false, "hi"],
  ["rebill", "возмещение_логистики_руб", "Возмещение логистики", "руб", "cost", false, "hi"],
  ["logfwd", "логистика_прямая_руб", "Логистика (прямая)", "руб", "cost", false, "lo"],
  ["logback", "логистика_обратная_руб", "Логистика (обратная)", "руб", "cost", false, "lo"],
  ["spp", "спп_руб", "СПП (справочно)", "руб", "cost", false, "neutral"],
  ["vw", "вознаграждение_вв_руб", "Вознаграждение ВВ", "руб", "wbdetail", false, "lo"],
  ["vwnds", "ндс_вв_руб", "НДС с комиссии", "руб", "wbdetail", false, "lo"],
  ["acq", "эквайринг_руб", "Эквайринг", "руб", "wbdetail", false, "lo"],
  ["pvz", "возмещение_пвз_руб", "Возмещение ПВЗ", "руб", "wbdetail", false, "hi"],
  ["wbother", "прочие_удержания_руб", "Прочие удержания", "руб", "wbdetail", false, "lo"],
];

const AD_ROWS: Row[] = [
  ["roas", "roas", "Окупаемость (ROAS)", "", "eff", true, "hi"],
  ["ad_profit", "ad_profit", "Прибыль рекламы (Ad Profit)", "руб", "eff", true, "hi"],
  ["drr", "drr", "Доля рекл. расходов (DRR)", "%", "eff", false, "lo"],
  ["ad_share", "ad_share", "Доля рекл. заказов (Ad Share)", "%", "eff", false, "neutral"],
  ["acos", "acos", "ACOS", "%", "eff", false, "lo"],
  ["tacoo", "tacoo", "TACOO (от всех заказов)", "%", "eff", false, "lo"],
  ["tacos", "tacos", "TACOS (от всех выкупов)", "%", "eff", false, "lo"],
  ["spend", "spend", "Расходы (Ad Spend)", "руб", "vol", false, "neutral"],
  ["revenue", "revenue", "Выручка (Ad Revenue)", "руб", "vol", false, "hi"],
  ["orders", "orders", "Заказы (Ad Orders)", "шт", "vol", false, "hi"],
  ["views", "views", "Показы (Views)", "шт", "vol", false, "hi"],
  ["clicks", "clicks", "Клики (Clicks)", "шт", "vol", false, "hi"],
  ["cpo", "cpo", "Стоимость заказа (CPO)", "руб", "unit", false, "lo"],
  ["cps", "cps", "Стоимость выкупа (CPS)", "руб", "unit", false, "lo"],
  ["cpl", "cpl", "Стоимость корзины (CPL)", "руб", "unit", false, "lo"],
  ["rpm", "rpm", "Доход на 1000 показов (RPM)", "руб", "unit", false, "hi"],
  ["cpm", "cpm", "CPM (цена 1000 показов)", "руб", "unit", false, "lo"],
  ["cpc", "cpc", "Стоимость клика (CPC)", "руб", "unit", false, "lo"],
  ["blended_cpo", "blended_cpo", "Blended CPO", "руб", "unit", false, "lo"],
  ["c1000", "c1000", "Корзин на 1000 (C-1000)", "", "unit", false, "hi"],
  ["o1000", "o1000", "Заказов на 1000 (O-1000)", "", "unit", false, "hi"],
  ["ctr", "ctr", "Кликабельность (CTR)", "%", "conv", false, "hi"],
  ["cr", "cr", "Конверсия в заказ (CR)", "%", "conv", false, "hi"],
];

const entry = ([id, valueKey, title, unit, group, colored, direction, secondaryKey]: Row): CatalogueEntry => ({
  id,
  valueKey,
  title,
  unit,
  group,
  colored,
  direction,
  ...(secondaryKey ? { secondaryKey, secondaryUnit: "шт" as const } : {}),
});

function groupsOf(entries: CatalogueEntry[], labels: [key: string, label: string][]): CatalogueGroup[] {
  return labels.map(([key, label]) => ({ key, label, ids: entries.filter((item) => item.group === key).map((item) => item.id) }));
}

const dailyEntries = DAILY_ROWS.map(entry);
const adEntries = AD_ROWS.map(entry);

export const dailyMetricCatalogue: MetricCatalogue = {
  storageKey: "daily",
  entries: dailyEntries,
  groups: groupsOf(dailyEntries, [
    ["money", "Деньги и рентабельность"],
    ["vol", "Объёмы"],
    ["cost", "Расходы и удержания"],
    ["wbdetail", "Детализация удержаний WB · справочно"],
  ]),
  defaultFeatured: ["revenue", "net", "gmargin", "nmargin", "orders", "buyouts", "drr", "ads"],
  defaultCharted: ["выкупы_руб", "чистая_прибыль_руб"],
};

export const adMetricCatalogue: MetricCatalogue = {
  storageKey: "advertising",
  entries: adEntries,
  groups: groupsOf(adEntries, [
    ["eff", "Эффективность"],
    ["vol", "Объёмы трафика"],
    ["unit", "Юнит-экономика"],
    ["conv", "Конверсии"],
  ]),
  defaultFeatured: ["roas", "ad_profit", "drr", "ad_share", "spend", "revenue", "acos", "cpo"],
  defaultCharted: ["spend", "revenue"],
};

export const catalogueEntry = (catalogue: MetricCatalogue, id: string): CatalogueEntry | undefined =>
  catalogue.entries.find((item) => item.id === id);

// The daily keys are Russian and the advertising ones English, so one table serves both sets.
const DIRECTIONS: Record<string, Direction> = Object.fromEntries(
  [...dailyEntries, ...adEntries].flatMap((item) => [
    [item.valueKey, item.direction],
    ...(item.secondaryKey ? [[item.secondaryKey, item.direction]] : []),
  ]),
);

/** Which way a metric key is better; a key outside both sets is neutral. */
export const metricDirection = (key: string): Direction => DIRECTIONS[key] ?? "neutral";
