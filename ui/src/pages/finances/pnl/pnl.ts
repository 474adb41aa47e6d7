// The profit-and-loss table's computations: which rows it shows in which order, how cells read,
// and the drill-down a click on a cell opens.
import { formatPercent } from "../../../shared/format";
import { bucketLabel, bucketRange } from "../shared/buckets";
import { compactAmount } from "../shared/money";
import type { DdsTransactionRow, GroupBy } from "../shared/types";

export interface PnlCategory {
  category_id: number | null;
  name: string;
  values: number[];
  total: number;
}

export interface PnlGroup {
  key: string;
  label: string;
  row_type: string;
  totals: number[];
  total: number;
  categories: PnlCategory[];
}

export interface PnlDerived {
  key: string;
  label: string;
  values: (number | null)[];
  total: number | null;
  is_margin: boolean;
}

export interface DdsPnl {
  periods: string[];
  groups: PnlGroup[];
  derived: PnlDerived[];
}

export const INITIALLY_EXPANDED = ["Revenue", "Variable", "Fixed", "Taxes"];

const PROFIT_ROW_TYPES = ["revenue", "expense", "tax"];
const REFERENCE_ROW_TYPES = ["financing", "other"];

/** The groups inside profit, and the reference groups shown under the separator (empty: no separator). */
export function pnlSections(pnl: DdsPnl): { profit: PnlGroup[]; reference: PnlGroup[] } {
  return {
    profit: pnl.groups.filter((group) => PROFIT_ROW_TYPES.includes(group.row_type)),
    reference: pnl.groups.filter((group) => REFERENCE_ROW_TYPES.includes(group.row_type)),
  };
}

export const pnlCell = (value: number): string => compactAmount(value, "pnl");

export type Tone = "good" | "bad" | "secondary";

export function derivedCell(value: number | null | undefined, isMargin: boolean): { text: string; tone: Tone } {
  const number = typeof value === "number" ? value : NaN;
  const tone: Tone = number > 0.01 ? "good" : number < -0.01 ? "bad" : "secondary";
  if (isMargin) return { text: Number.isFinite(number) ? formatPercent(number) : "—", tone };
  return { text: Number.isFinite(number) ? pnlCell(number) : "—", tone };
}

const DIRECTIONS: Record<string, string> = { revenue: "income", expense: "expense", tax: "tax" };

export interface DrilldownContext {
  title: string;
  dateFrom: string;
  dateTo: string;
  direction: string | null;
  /** A number or null (the uncategorised line) for one category; absent when `allowed` decides. */
  categoryId?: number | null;
  allowed?: (number | null)[];
}

/** Which cell was clicked: a period's index, or the total. */
export type CellColumn = number | "total";

interface Range {
  from: string;
  to: string;
  groupBy: GroupBy;
}

function cellSpan(periods: string[], column: CellColumn, range: Range): { suffix: string; from: string; to: string } {
  if (column === "total") return { suffix: "за период", from: range.from, to: range.to };
  const key = periods[column];
  const days = bucketRange(key, range.groupBy) ?? { from: range.from, to: range.to };
  return { suffix: bucketLabel(key, range.groupBy), from: days.from, to: days.to };
}

export function groupDrilldown(group: PnlGroup, periods: string[], column: CellColumn, range: Range): DrilldownContext {
  const span = cellSpan(periods, column, range);
  return {
    title: `${group.label} · ${span.suffix}`,
    dateFrom: span.from,
    dateTo: span.to,
    direction: DIRECTIONS[group.row_type] ?? null,
    allowed: group.categories.map((category) => category.category_id),
  };
}

export function categoryDrilldown(group: PnlGroup, category: PnlCategory, periods: string[], column: CellColumn, range: Range): DrilldownContext {
  const span = cellSpan(periods, column, range);
  return {
    title: `${category.name} · ${span.suffix}`,
    dateFrom: span.from,
    dateTo: span.to,
    direction: DIRECTIONS[group.row_type] ?? null,
    categoryId: category.category_id,
  };
}

/** The filter the drill-down sends: the dates, the direction and a numeric category, nothing else. */
export function drilldownFilter(context: DrilldownContext) {
  return {
    date_from: context.dateFrom,
    date_to: context.dateTo,
    direction: context.direction,
    category_id: typeof context.categoryId === "number" ? context.categoryId : null,
  };
}

/** The loaded operations the drill-down keeps. */
export function drilldownRows(rows: DdsTransactionRow[], context: Pick<DrilldownContext, "direction" | "categoryId" | "allowed">): DdsTransactionRow[] {
  return rows.filter((row) => {
    if (context.direction && row.direction !== context.direction) return false;
    if (context.categoryId === null) return row.category_id === null;
    if (context.allowed) return context.allowed.includes(row.category_id ?? null);
    return true;
  });
}

export function drilldownTotals(rows: DdsTransactionRow[]): { income: number; other: number } {
  let income = 0;
  let other = 0;
  for (const row of rows) {
    if (row.direction === "income") income += row.amount;
    else other += row.amount;
  }
  return { income, other };
}
