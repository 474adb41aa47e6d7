// The ranked levers for closing a cash gap, built from the displayed forecast.
import { moneyKopecks } from "../moneyInput";
import type { ForecastResult } from "../types";
import { forecastStatus } from "./status";

export interface Recommendation {
  title: string;
  text: string;
}

const PAID_LEVER: Recommendation = {
  title: "💸 Ускоренный вывод / факторинг",
  text: "Крайний случай: ускоренный вывод ВБ (~2,5%) или факторинг — платные деньги, когда бесплатных рычагов не хватило.",
};

export function recommendations(result: ForecastResult): Recommendation[] {
  const breach = result.first_below_buffer_week;
  if (breach != null) return breachLevers(result, breach);
  const status = forecastStatus(result);
  if (status === "unset") {
    return [
      {
        title: "⚪ Задайте буфер и резерв",
        text: "Подушка (буфер + резерв) равна 0 — остатку не с чем сравниться. Задайте операционный буфер и сезонный резерв в карточке «Старт, буфер, резерв, горизонт».",
      },
    ];
  }
  if (status === "clear") {
    return [
      {
        title: "✅ Разрывов на горизонте нет",
        text: "Подушка (буфер + резерв) набрана на всём горизонте. Держи буфер и резерв на месте; лишний жир можно вывести или реинвестировать.",
      },
    ];
  }
  const peaks = result.peak_weeks.length > 0 ? `недели ${result.peak_weeks.join(", ")}` : "пиковые недели";
  return [
    {
      title: "🟡 Копить резерв из пиков",
      text: `Дно не пробивается, но подушка не набрана. Не выводи «на жизнь» весь пик (${peaks}) — отложи часть в резерв под будущий провал.`,
    },
  ];
}

function breachLevers(result: ForecastResult, n: number): Recommendation[] {
  const week = result.weeks.find((w) => w.week_index === n);
  const items: Recommendation[] = [
    {
      title: "🆓 Вытянуть выплату ВБ раньше",
      text: week
        ? `Неделя ${n} (${week.week_label}): не хватает ${moneyKopecks(result.buffer_kopecks - week.closing_kopecks)} до буфера. У ВБ часто заморожена сумма «к перечислению» — её обычно хватает закрыть провал без платных денег.`
        : "У ВБ часто заморожена сумма «к перечислению» сверх доступного сейчас.",
    },
  ];
  if (week) {
    const outflows = week.by_line
      .filter((line) => line.amount_kopecks < 0)
      .map((line) => ({ ...line, magnitude: -line.amount_kopecks }))
      .sort((a, b) => b.magnitude - a.magnitude);
    const discretionary = outflows.find((line) => line.expense_class === "discretionary");
    if (discretionary) {
      items.push({
        title: `🆓 Урезать «${discretionary.label}»`,
        text: `Управляемый отток ${moneyKopecks(discretionary.magnitude)} на нед. ${n} — кандидат на урезание; этого может хватить закрыть пробой.`,
      });
    }
    const largest = outflows[0];
    if (largest && (!discretionary || largest.label !== discretionary.label)) {
      items.push({
        title: `🆓 Сдвинуть «${largest.label}»`,
        text: `Крупнейший отток недели ${n} — ${moneyKopecks(largest.magnitude)}. Если это закупка/разовое — перенеси на неделю после крупной выплаты ВБ.`,
      });
    }
  }
  items.push(PAID_LEVER);
  return items;
}
