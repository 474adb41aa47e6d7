// The revenue waterfall's steps from the period's figures.
import { describe, expect, it } from "vitest";
import { hasAmounts, waterfallOption, waterfallSteps, type WaterfallStep } from "../../../../src/pages/dashboard/daily/waterfall";
import { distinctLabels, MONEY_AXIS_TICKS } from "../../../support/money_axis_ticks";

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

  it("has amounts to draw when any step or total is above half a rouble", () => {
    const periods: Record<string, number>[] = [{}, { хранение_руб: 0.4 }, { хранение_руб: 12 }, { выкупы_руб: -3 }];
    expect(periods.map((values) => hasAmounts(waterfallSteps(valuesOf(values), false)))).toEqual([
      false,
      false,
      true,
      true,
    ]);
  });

  it.each(MONEY_AXIS_TICKS)("labels each tick of the money axis apart on %s", (_scale, ticks) => {
    const values = valuesOf(example);
    const option = waterfallOption(waterfallSteps(values, false), values, false) as { yAxis: { axisLabel: { formatter: (value: number) => string } } };
    expect(distinctLabels(ticks, option.yAxis.axisLabel.formatter)).toBe(ticks.length);
  });
});
