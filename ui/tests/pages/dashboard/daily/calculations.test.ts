// The daily tab's calculations as tables: the funnel's ad split, the waterfall, the leak detector,
// plan-fact, ABC/XYZ, products at risk and the stored section state.
import { beforeEach, describe, expect, it } from "vitest";
import { abcXyzItems, categoryCounts, matrixNames, paretoOption } from "../../../../src/pages/dashboard/daily/abcXyz";
import { readSectionOpen, writeSectionOpen } from "../../../../src/pages/dashboard/daily/collapse";
import { adSplit, funnelDelta, organicPart } from "../../../../src/pages/dashboard/daily/funnelSplit";
import { detectLeaks } from "../../../../src/pages/dashboard/daily/leaks";
import { achievementColour, dayBars, planFactRows, planNumber } from "../../../../src/pages/dashboard/daily/planFact";
import { riskRows } from "../../../../src/pages/dashboard/daily/riskTable";
import { waterfallSteps, type WaterfallStep } from "../../../../src/pages/dashboard/daily/waterfall";
import type { FunnelTotals } from "../../../../src/pages/dashboard/aggregate";
import type { PlanValue, StockRow } from "../../../../src/pages/dashboard/types";
import { metricRow } from "./rows";

const row = metricRow;

describe("funnel ad split", () => {
  const funnel = { views: 1000, cart: 100, orders: 40, buyouts: 30 } as FunnelTotals;
  it.each([
    ["cart and orders scaled by the click share", { clicks: 50, atbs: 0, orders: 0 }, { views: 50, cart: 5, orders: 2, buyouts: 2 }],
    ["the campaigns' own cart and orders", { clicks: 50, atbs: 9, orders: 4 }, { views: 50, cart: 9, orders: 4, buyouts: 3 }],
    ["no clicks", { clicks: 0, atbs: 0, orders: 0 }, { views: 0, cart: 0, orders: 0, buyouts: 0 }],
  ])("%s", (_, ad, split) => {
    expect(adSplit(funnel, ad)).toEqual(split);
  });

  it("leaves the organic rest, and counts deltas like the funnel does", () => {
    expect([organicPart(100, 5), organicPart(3, 5)]).toEqual([95, 0]);
    expect([funnelDelta(0, 0), funnelDelta(5, 0)?.text, funnelDelta(110, 100)?.text, funnelDelta(90, 100)?.text, funnelDelta(5, null)]).toEqual([
      null,
      "new",
      "↑ +10.0%",
      "↓ -10.0%",
      null,
    ]);
  });
});

const valuesOf = (values: Record<string, number>) => (key: string) => values[key] ?? 0;
const shape = (steps: WaterfallStep[]) =>
  steps.map((step) => (step.kind === "gap" ? "gap" : step.kind === "total" ? [step.label, step.value] : [step.label, step.delta]));

describe("waterfall", () => {
  const example = {
    выкупы_руб: 10000,
    комиссия_факт_руб: 2000,
    вознаграждение_вв_руб: 1500,
    ндс_вв_руб: 300,
    эквайринг_руб: 200,
    логистика_прямая_руб: 600,
    логистика_обратная_руб: 100,
    логистика_общая_руб: 700,
    хранение_руб: 200,
    приёмка_руб: 0,
    компенсации_руб: 50,
    затраты_рекламу_руб: 1000,
    себестоимость_товара_руб: 3000,
    налог_руб: 600,
  };

  it("walks from revenue to net profit", () => {
    const steps = waterfallSteps(valuesOf(example), false);
    expect(shape(steps)).toEqual([
      ["Выручка", 10000],
      ["Комиссия WB ▼", -2000],
      ["К перечислению", 8000],
      ["Логистика (к клиенту)", -600],
      ["Логистика (от клиента)", -100],
      ["Хранение", -200],
      ["Компенсации", 50],
      ["К оплате", 7150],
      "gap",
      ["Реклама", -1000],
      ["Себестоимость", -3000],
      ["Налог", -600],
      ["Чистая прибыль", 2550],
    ]);
    expect(steps.at(-1)).toMatchObject({ colour: "#059669" });
  });

  it("shows the commission's parts when expanded", () => {
    expect(shape(waterfallSteps(valuesOf(example), true)).slice(1, 5)).toEqual([
      ["Вознагр. ВВ ▲", -1500],
      ["НДС с комиссии ▲", -300],
      ["Эквайринг ▲", -200],
      ["К перечислению", 8000],
    ]);
  });

  it("drops amounts of half a rouble and draws total logistics without a direction", () => {
    const steps = shape(waterfallSteps(valuesOf({ выкупы_руб: 1000, комиссия_факт_руб: 0.4, логистика_общая_руб: 80 }), false));
    expect(steps).toEqual([["Выручка", 1000], ["К перечислению", 1000], ["Логистика", -80], ["К оплате", 920], ["Чистая прибыль", 920]]);
  });
});

describe("profit leak detector", () => {
  const rows = [row("d", 1, "выкупы_руб", 6000), row("d", 1, "затраты_рекламу_руб", 600), row("d", 2, "выкупы_руб", 4000), row("d", 2, "затраты_рекламу_руб", -1200)];
  const value = valuesOf({ выкупы_руб: 10000, затраты_рекламу_руб: 1800 });
  const previous = (key: string) => ({ выкупы_руб: 10000, затраты_рекламу_руб: 500 })[key] ?? 0;

  it("weighs advertising above its median and its previous share", () => {
    const { leaks, level } = detectLeaks({ value, previous, rows });
    expect(leaks).toHaveLength(1);
    expect(leaks[0]).toMatchObject({ amount: 1800, share: 18, previousAmount: 500, severity: "critical" });
    expect(leaks[0].impact).toBeCloseTo(1300);
    expect(level).toBe("medium");
  });

  it("uses the median alone without a comparison", () => {
    // d = 18 − 20 < 0: advertising is at the products' usual share.
    expect(detectLeaks({ value, previous: () => null, rows }).leaks).toEqual([]);
  });

  it.each([
    ["no revenue", { выкупы_руб: 0, затраты_рекламу_руб: 500 }, 0, "low"],
    ["two critical items", { выкупы_руб: 1000, затраты_рекламу_руб: 200, налог_руб: 100 }, 2, "high"],
    ["at most three", { выкупы_руб: 1000, затраты_рекламу_руб: 200, налог_руб: 100, хранение_руб: 90, штрафы_руб: 80 }, 3, "high"],
  ])("%s", (_, values, count, level) => {
    // The preceding period had the same revenue and none of these costs.
    const previous = (key: string) => (key === "выкупы_руб" ? values.выкупы_руб : 0);
    const found = detectLeaks({ value: valuesOf(values), previous, rows: [] });
    expect([found.leaks.length, found.level]).toEqual([count, level]);
  });
});

describe("plan-fact", () => {
  const plan = (date: string, plan_metric: string, value: number, product_id = 0): PlanValue => ({ date, product_id, plan_metric, value });
  const period = { from: "2025-03-01", to: "2025-03-03" };
  const orders = [row("2025-03-01", 1, "заказы_шт", 12), row("2025-03-02", 1, "заказы_шт", 8), row("2025-03-03", 1, "заказы_шт", 10)];
  const dailyOrders = ["2025-03-01", "2025-03-02", "2025-03-03"].map((date) => plan(date, "plan_orders", 10));

  it("sums plan and fact over the chart period and draws a bar per day", () => {
    const rows = planFactRows({ chartPeriod: period, plans: [...dailyOrders, plan("2025-03-04", "plan_orders", 99), plan("2025-03-01", "unknown", 5)], chartRows: orders, skuId: null });
    expect(rows.map((item) => [item.label, item.fact, item.plan, item.achievement, item.unit])).toEqual([["Заказы", 30, 30, 100, "шт"]]);
    const strip = dayBars(rows[0]);
    expect(strip.lineTop).toBeCloseTo(6.67, 2);
    expect(strip.bars.map((bar) => [Math.round(bar.height * 10) / 10, bar.colour])).toEqual([
      [40, "#22c55e"],
      [26.7, "#ef4444"],
      [33.3, "#22c55e"],
    ]);
    expect(strip.bars[1].tooltip).toBe("2025-03-02: 80% (8 / 10)");
  });

  it("keeps one row per label, averages percentages, and follows the SKU", () => {
    const mixed = [plan("2025-03-01", "plan_units", 5), ...dailyOrders, plan("2025-03-01", "plan_margin_pct", 20), plan("2025-03-02", "plan_margin_pct", 20)];
    const margin = "рентабельность_чистая_(чистая, с учетом рекламы)_pct";
    const chartRows = [...orders, row("2025-03-01", 1, margin, 15), row("2025-03-02", 1, margin, 25)];
    const rows = planFactRows({ chartPeriod: { from: "2025-03-01", to: "2025-03-02" }, plans: mixed, chartRows, skuId: null });
    expect(rows.map((item) => [item.label, item.plan, item.fact])).toEqual([
      ["Заказы", 5, 20],
      ["Рентабельность", 20, 20],
    ]);
    expect(planFactRows({ chartPeriod: period, plans: [plan("2025-03-01", "plan_orders", 10, 7)], chartRows: orders, skuId: 1 })).toEqual([]);
  });

  it("writes numbers short and colours the achievement", () => {
    expect([planNumber(1_200_000, "₽"), planNumber(1500, "шт"), planNumber(2000, "₽"), planNumber(999.6, "шт"), planNumber(20, "%"), planNumber(12.34, "%")]).toEqual([
      "1.2M",
      "1.5K",
      "2K",
      "1000",
      "20",
      "12.3",
    ]);
    expect([achievementColour(100), achievementColour(85), achievementColour(79)]).toEqual(["var(--color-success)", "#eab308", "var(--color-error)"]);
  });
});

describe("ABC/XYZ", () => {
  const rows = [
    row("D1", 1, "чистая_прибыль_руб", 800),
    row("D1", 1, "заказы_шт", 10),
    row("D2", 1, "заказы_шт", 10),
    row("D1", 2, "чистая_прибыль_руб", 150),
    row("D1", 2, "заказы_шт", 12),
    row("D2", 2, "заказы_шт", 8),
    row("D1", 3, "чистая_прибыль_руб", 50),
    row("D1", 3, "заказы_шт", 4),
    row("D2", 4, "чистая_прибыль_руб", -20),
    row("D1", 0, "чистая_прибыль_руб", 99999),
  ];

  it("classes by share of profit and by the variation of daily orders", () => {
    const items = abcXyzItems(rows, "profit", "orders");
    expect(items.map((item) => [item.nm_id, item.share, item.cumulative, item.category, item.cv, item.combined])).toEqual([
      [1, 80, 80, "A", 0, "AX"],
      [2, 15, 95, "B", 20, "BY"],
      [3, 5, 100, "C", 100, "CZ"],
      [4, 0, 100, "C", 100, "CZ"],
    ]);
    expect(categoryCounts(items)).toEqual({ A: 1, B: 1, C: 2 });
  });

  it("draws the Pareto bars of profit with the name as text in the tooltip", () => {
    const items = abcXyzItems([...rows, row("D1", 5, "чистая_прибыль_руб", 1, "<img src=x onerror=alert(1)>")], "profit", "orders");
    const { option, height } = paretoOption(items, "profit", "orders");
    expect(option.yAxis.data).toEqual(["1", "2", "3", "5", "4"]);
    expect(height).toBe(250);
    const tooltip = option.tooltip.formatter({ dataIndex: 3 });
    expect(tooltip).toContain("<b>&lt;img src=x onerror=alert(1)&gt;</b>");
    expect(tooltip).toContain("Стабильность заказов: 100.0%");
  });

  it("makes every product Z over a single day", () => {
    const items = abcXyzItems(rows.filter((item) => item.date === "D1"), "profit", "orders");
    expect(items.every((item) => item.cv === 100 && item.xyz === "Z")).toBe(true);
  });

  it("shows a cell's first three names cut to 22 characters", () => {
    const long = { name: "Очень длинное название товара", nm_id: 9 } as Parameters<typeof matrixNames>[0][number];
    const names = matrixNames([long, long, long, long]);
    expect(names.shown[0]).toEqual({ text: "Очень длинное название…", title: "Очень длинное название товара (9)" });
    expect(names.more).toBe(1);
  });
});

describe("products at risk", () => {
  const profitability = "рентабельность_чистая_(чистая, с учетом рекламы)_pct";
  it("weights profitability by each day's revenue and sorts by net profit", () => {
    const rows = [
      row("A", 1, "чистая_прибыль_руб", 100),
      row("A", 1, "выкупы_руб", 1000),
      row("A", 1, profitability, 10),
      row("B", 1, "выкупы_руб", 3000),
      row("B", 1, profitability, 30),
      row("B", 1, "заказы_руб", 2000),
      row("B", 1, "drr_к_заказам_pct", 5),
      ...Array.from({ length: 11 }, (_, index) => row("A", 10 + index, "чистая_прибыль_руб", -index)),
    ];
    const stocks = [{ nm_id: 1, stock_count: 4 }, { nm_id: 1, stock_count: 3 }] as StockRow[];
    const risk = riskRows(rows, stocks);
    expect(risk).toHaveLength(10);
    expect(risk[0]).toMatchObject({ nm_id: 20, profit: -10 });
    expect(riskRows(rows.slice(0, 7), stocks)).toEqual([{ nm_id: 1, name: "P1", profit: 100, profitability: 25, drr: 5, stock: 7 }]);
    expect(riskRows([], [])).toEqual([]);
  });
});

describe("section state", () => {
  beforeEach(() => localStorage.clear());
  it.each([
    ["1", true],
    ["0", false],
    ["yes", false],
    [null, false],
  ])("stored %s opens %s", (stored, open) => {
    if (stored !== null) localStorage.setItem("dashboard_collapse_abc_xyz", stored);
    expect(readSectionOpen("abc_xyz", false)).toBe(open);
  });

  it("stores 1 and 0", () => {
    writeSectionOpen("risk_table", true);
    writeSectionOpen("plan_fact", false);
    expect([localStorage.getItem("dashboard_collapse_risk_table"), localStorage.getItem("dashboard_collapse_plan_fact")]).toEqual(["1", "0"]);
  });
});
