// The anti-fraud report: one row per week of suspicious orders, with the withholding it brings.
import { antifraudLevel, antifraudWeeks, WITHHOLD_SHARE, type AntifraudLevel, type AntifraudWeek } from "../antifraudWeeks";
import type { DetailRecord } from "../detail";
import { date, money } from "../format";
import type { AntifraudOrderRow } from "../records";
import { bold, plain } from "../spans";
import { countRu } from "../../../../shared/plural";
import { cell, tableModel, type Cell, type TableSpec } from "./model";
import { recordTable } from "./RecordTable";

// The detail lists this many of a week's orders and counts the rest.
const LISTED_ORDERS = 20;

const withheld = (week: AntifraudWeek) => `~${money(WITHHOLD_SHARE * week.total)}`;

const STATUS_CELLS: Record<AntifraudLevel, Cell> = {
  critical: cell("🚨 Удержание", "statusDanger"),
  near: cell("⚠️ Близко к порогу", "statusWarn"),
  normal: cell("✓ Норма", "statusOk"),
};

const STATUS_LINES: Record<AntifraudLevel, string> = {
  critical: "🚨 КРИТИЧНО: порог превышен — будет удержание",
  near: "⚠️ Внимание: близко к порогу 100 000 ₽",
  normal: "ℹ️ Информационно",
};

function orderLines(week: AntifraudWeek): [string, string][] {
  const listed = week.orders.slice(0, LISTED_ORDERS).map((order): [string, string] => [`└ nm_id ${order.nm_id}`, `${money(order.sum)} ₽`]);
  if (week.count > LISTED_ORDERS) listed.push(["…", `(ещё ${countRu(week.count - LISTED_ORDERS, "заказ", "заказа", "заказов")})`]);
  return listed;
}

function detail(week: AntifraudWeek): DetailRecord {
  const from = date(week.date_from);
  const to = date(week.date_to);
  const level = antifraudLevel(week.total);
  const critical = level === "critical";
  return {
    kind: "antifraud",
    title: critical
      ? `АНТИФРОД: удержание ${withheld(week)} ₽ за неделю ${from}…${to}`
      : `Антифрод: ${countRu(week.count, "подозрительный заказ", "подозрительных заказа", "подозрительных заказов")} за ${from}…${to}`,
    nm_id: 0,
    date: week.date_to,
    photo_urls: [],
    rows: [
      ["Период", `${from} — ${to}`],
      ["Подозрительных заказов", String(week.count)],
      ["Общая сумма заказов", `${money(week.total)} ₽`],
      ["Расчётное удержание", critical ? `${withheld(week)} ₽ (30%)` : "0 ₽ (порог 100 000 ₽ не превышен)"],
      ["Статус", STATUS_LINES[level]],
      ...orderLines(week),
    ],
  };
}

const spec: TableSpec<AntifraudWeek> = {
  notice: [
    plain("ℹ️ Антифрод-отчёт WB — список "),
    bold("подозрительных заказов"),
    plain(" по еженедельным периодам. Удержание = "),
    bold("30% от недельной суммы"),
    plain(" (ТОЛЬКО если за неделю подозрительных заказов набралось ≥ 100 000 ₽). Иначе предупреждение справочное."),
  ],
  headers: [
    { label: "Период" },
    { label: "Заказов", numeric: true },
    { label: "Сумма, ₽", numeric: true },
    { label: "Удержание (30%)", numeric: true },
    { label: "Статус" },
  ],
  emptyText: "✅ Подозрительных заказов не зафиксировано",
  cells: (week) => [
    cell(`${date(week.date_from)} — ${date(week.date_to)}`),
    cell(String(week.count), "number"),
    cell(money(week.total), "number"),
    cell(antifraudLevel(week.total) === "critical" ? withheld(week) : "0", "number"),
    STATUS_CELLS[antifraudLevel(week.total)],
  ],
  detail,
};

export const antifraudModel = (orders: AntifraudOrderRow[]) => tableModel(spec, antifraudWeeks(orders));
export const AntifraudTable = recordTable(antifraudModel);
