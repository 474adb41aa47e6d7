// The built-in help entries of the patterns tab, shown in help mode.
import type { HelpEntry } from "../types";

const entry = (metric: string, title: string, description: string): HelpEntry => ({ metric, title, description, formula: "", interpretation: "" });

export const PATTERNS_HELP = {
  time: entry(
    "patterns_time",
    "Паттерны продаж по времени",
    "По часу дня — выкупленные заказы из финансового отчёта WB; по дню недели и по дню месяца — все заказы. Помогают выбрать время для рекламы и акций.",
  ),
  geo: entry("patterns_geo", "География продаж — drill-down", "Выручка по странам; клик по бару раскрывает федеральные округа, затем области."),
  warehouses: entry("patterns_warehouses", "География продаж — склады WB", "Склады WB, с которых уходит больше всего заказов за период."),
};
