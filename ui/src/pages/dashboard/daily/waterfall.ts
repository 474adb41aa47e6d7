// "Структура выручки": the steps from revenue to net profit in three levels (marketplace, the
// payout's costs, the seller's own costs), and the bar option that draws them.
import type { EChartsOption } from "echarts";
import { escapeMarkup } from "../../../shared/charts/charts";
import { thousandsLabel } from "../../../shared/charts/thousandsLabel";

/** Amounts at or below this, in roubles, are not drawn. */
const THRESHOLD = 0.5;
const INCOME = "#22c55e";

export type WaterfallStep =
  | { kind: "total"; label: string; value: number; colour: string }
  | { kind: "step"; label: string; delta: number; colour: string; commission?: boolean; logistics?: boolean }
  | { kind: "gap" };

const step = (label: string, delta: number, colour: string, extra: { commission?: boolean; logistics?: boolean } = {}): WaterfallStep[] =>
  Math.abs(delta) > THRESHOLD ? [{ kind: "step", label, delta, colour, ...extra }] : [];

/** An expense (drawn as −amount) that is negative is an income and shows green. */
const expense = (label: string, amount: number, colour: string, extra = {}) => step(label, -amount, amount < 0 ? INCOME : colour, extra);

const stepSum = (steps: WaterfallStep[]) => steps.reduce((sum, item) => (item.kind === "step" ? sum + item.delta : sum), 0);

/** The steps for the period values `value(key)`; `expanded` shows the commission's parts. */
export function waterfallSteps(value: (key: string) => number, expanded: boolean): WaterfallStep[] {
  const abs = (key: string) => Math.abs(value(key));
  const revenue = value("выкупы_руб");
  const commission = value("комиссия_факт_руб");
  const commissionSteps: WaterfallStep[] =
    Math.abs(commission) <= THRESHOLD
      ? []
      : expanded
        ? [
            ...expense("Вознагр. ВВ ▲", value("вознаграждение_вв_руб"), "#ea580c", { commission: true }),
            ...expense("НДС с комиссии ▲", value("ндс_вв_руб"), "#fb923c", { commission: true }),
            ...expense("Эквайринг ▲", value("эквайринг_руб"), "#fbbf24", { commission: true }),
            ...step("Возмещение ПВЗ ▲", value("возмещение_пвз_руб"), value("возмещение_пвз_руб") < 0 ? "#ef4444" : "#16a34a", {
              commission: true,
            }),
            ...expense("Прочие удержания ▲", value("прочие_удержания_руб"), "#a16207", { commission: true }),
          ]
        : step("Комиссия WB ▼", -commission, commission >= 0 ? "#f97316" : INCOME, { commission: true });
  // A commission too small to draw is left out of the payout too, so the bars meet.
  const payout = Math.abs(commission) > THRESHOLD ? revenue - commission : revenue;

  const forward = abs("логистика_прямая_руб");
  const reverse = abs("логистика_обратная_руб");
  const logistics =
    forward > THRESHOLD || reverse > THRESHOLD
      ? [...step("Логистика (к клиенту)", -forward, "#f472b6", { logistics: true }), ...step("Логистика (от клиента)", -reverse, "#be185d")]
      : step("Логистика", -abs("логистика_общая_руб"), "#ec4899");
  const levelTwo = [
    ...logistics,
    ...step("Хранение", -abs("хранение_руб"), "#a855f7"),
    ...step("Приёмка", -abs("приёмка_руб"), "#c084fc"),
    ...step("Удержания", -abs("удержания_руб"), "#b45309"),
    ...step("Штрафы", -abs("штрафы_руб"), "#dc2626"),
    ...step("Компенсации", abs("компенсации_руб"), INCOME),
  ];
  const toPay = payout + stepSum(levelTwo);

  const levelThree = [
    ...step("Реклама", -abs("затраты_рекламу_руб"), "#e11d48"),
    ...step("Себестоимость", -abs("себестоимость_товара_руб"), "#78716c"),
    ...step("Налог", -abs("налог_руб"), "#eab308"),
  ];
  const net = toPay + stepSum(levelThree);

  return [
    { kind: "total", label: "Выручка", value: revenue, colour: revenue > 0 ? INCOME : "#ef4444" },
    ...commissionSteps,
    { kind: "total", label: "К перечислению", value: payout, colour: "#8b5cf6" },
    ...levelTwo,
    { kind: "total", label: "К оплате", value: toPay, colour: "#0ea5e9" },
    ...(levelThree.length ? [{ kind: "gap" } as const] : []),
    ...levelThree,
    { kind: "total", label: "Чистая прибыль", value: net, colour: net >= 0 ? "#059669" : "#dc2626" },
  ];
}

const signed = (amount: number) => `${amount > 0 ? "+" : ""}${Math.round(amount)}`;

/** The extra lines of the commission and forward-logistics tooltips. */
function detailLines(item: Extract<WaterfallStep, { kind: "step" }>, value: (key: string) => number, expanded: boolean): string[] {
  if (item.commission) {
    const part = (label: string, key: string, suffix = " ₽") =>
      Math.abs(value(key)) > THRESHOLD ? [`${label}${Math.round(-value(key))}${suffix}`] : [];
    const spp = value("спп_руб");
    return [
      ...part("Вознаграждение ВВ (кВВ): ", "вознаграждение_вв_руб"),
      ...part("НДС с комиссии: ", "ндс_вв_руб"),
      ...part("Эквайринг: ", "эквайринг_руб"),
      ...part("Возмещение ПВЗ: ", "возмещение_пвз_руб", " ₽ (доход)"),
      ...part("Прочие удержания: ", "прочие_удержания_руб"),
      ...(Math.abs(spp) > THRESHOLD ? [`Справочно — СПП: ${Math.round(spp)} ₽ (скидка WB клиенту, не расход продавца)`] : []),
      expanded ? "👆 Клик — свернуть компоненты" : "👆 Клик — раскрыть по компонентам",
    ];
  }
  if (item.logistics) {
    return [
      `К клиенту при продаже: ${Math.round(-Math.abs(value("логистика_прямая_руб")))} ₽`,
      `От клиента (отмены/возвраты): ${Math.round(-Math.abs(value("логистика_обратная_руб")))} ₽`,
    ];
  }
  return [];
}

interface Bar {
  label: string;
  /** The span the bar covers, its lower end first. */
  low: number;
  high: number;
  step: WaterfallStep;
  runningAfter: number;
}

/** A total is a bar from 0 to its value and sets the running total; a step floats from the running
 * total to the running total plus its delta. Both reach below 0 where the amounts do. */
function bars(steps: WaterfallStep[]): Bar[] {
  let running = 0;
  return steps.map((item) => {
    if (item.kind === "gap") return { label: "", low: 0, high: 0, step: item, runningAfter: running };
    const from = item.kind === "total" ? 0 : running;
    running = item.kind === "total" ? item.value : running + item.delta;
    return { label: item.label, low: Math.min(from, running), high: Math.max(from, running), step: item, runningAfter: running };
  });
}

export function waterfallOption(steps: WaterfallStep[], value: (key: string) => number, expanded: boolean): EChartsOption {
  const drawn = bars(steps);
  const gapIndex = steps.findIndex((item) => item.kind === "gap");
  const barOf = (bar: Bar) => {
    const item = bar.step;
    if (item.kind === "gap") return "-";
    const delta = item.kind === "step" ? item.delta : 0;
    const belowZero = bar.high <= 0 && bar.low < 0;
    return {
      value: bar.high - bar.low,
      cursor: item.kind === "step" && item.commission ? "pointer" : "default",
      itemStyle: { color: item.colour, borderRadius: belowZero ? [0, 0, 4, 4] : [4, 4, 0, 0] },
      label: {
        show: item.kind === "step" && Math.abs(delta) >= 1,
        position: delta >= 0 ? "top" : "bottom",
        formatter: signed(delta),
      },
    };
  };
  const tooltip = (index: number) => {
    const bar = drawn[index];
    const item = bar.step;
    if (item.kind === "gap") return "";
    const head = `<b>${escapeMarkup(item.label)}</b>`;
    if (item.kind === "total") return `${head}<br/>${Math.round(item.value)} ₽`;
    return [head, `${signed(item.delta)} ₽`, `Итого: ${Math.round(bar.runningAfter)} ₽`, ...detailLines(item, value, expanded)].join("<br/>");
  };
  // Every bar stands on the transparent one below it, whatever the signs: "all" stacks a value on
  // the one before even where that one is below 0, so that each bar spans exactly low to high.
  const stacked = { type: "bar" as const, stack: "waterfall", stackStrategy: "all" as const };
  return {
    grid: { left: 60, right: 20, top: 30, bottom: 90 },
    tooltip: { trigger: "item", formatter: (params: unknown) => tooltip((params as { dataIndex: number }).dataIndex) },
    xAxis: { type: "category", data: drawn.map((bar) => bar.label), axisLabel: { rotate: 30, interval: 0 } },
    yAxis: { type: "value", axisLabel: { formatter: thousandsLabel } },
    series: [
      {
        ...stacked,
        silent: true,
        itemStyle: { color: "transparent" },
        data: drawn.map((bar) => bar.low),
        ...(gapIndex >= 0 ? { markLine: { symbol: "none", silent: true, lineStyle: { type: "dashed", color: "#9ca3af" }, data: [{ xAxis: gapIndex }], label: { show: false } } } : {}),
      },
      { ...stacked, barWidth: "50%", data: drawn.map(barOf) },
    ],
  } as EChartsOption;
}

/** Whether any bar has a height: a period without revenue and costs draws none. */
export const hasAmounts = (steps: WaterfallStep[]): boolean =>
  steps.some((item) => item.kind === "step" || (item.kind === "total" && Math.abs(item.value) > THRESHOLD));

/** Whether the bar at `index` is a commission step: its click toggles the parts. */
export const isCommissionStep = (steps: WaterfallStep[], index: number): boolean => {
  const item = steps[index];
  return item?.kind === "step" && Boolean(item.commission);
};
