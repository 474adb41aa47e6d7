// The built-in help entries of the stock tab's cards and views, shown in help mode.
import type { HelpEntry } from "../types";

const entry = (metric: string, title: string, description: string, formula = ""): HelpEntry => ({ metric, title, description, formula, interpretation: "" });

export const STOCK_HELP = {
  inStock: entry("stock_in_stock", "Товаров на складе", "Сколько SKU имеют ненулевой остаток в последнем снимке.", "Число SKU с остатком > 0"),
  value: entry("stock_value", "Капитализация склада", "Стоимость всех остатков последнего снимка.", "Σ stock_sum"),
  days: entry("stock_days", "Средние дни остатка", "На сколько дней хватит остатков при текущих продажах, взвешенно по количеству.", "Σ(дни остатка × остаток) / Σ остаток"),
  reorder: entry("stock_reorder", "SKU требующие заказа", "SKU с продажами, у которых дней до заказа не больше страхового запаса.", "дней до заказа ≤ страховой запас"),
  warehouses: entry("stock_warehouses", "Складов задействовано", "На скольких складах WB лежит ваш товар из всех известных складов."),
  bySku: entry("stock_by_sku", "Детализация по товарам", "Таблица остатков по SKU с планом поставки; клик по строке показывает склады и размеры."),
  byWarehouse: entry("stock_by_warehouse", "Детализация по складам", "Остатки по складам WB с долей каждого; клик по складу показывает артикулы и размеры."),
  table: entry(
    "stock_table",
    "Таблица остатков и supply-planning",
    "Заказ/день — средние заказы за 30 дней; дней остаток = остаток / заказ в день; дней до заказа = дней остаток − лидтайм; к заказу = спрос на лидтайм + горизонт − остаток. 🔴 — заказывать срочно, 🟡 — пора планировать, 🟢 — запас в норме, ⚪ — нет продаж.",
  ),
};
