// Selecting cells of one column on the shown page, and the statistics of the selection.

export interface CellSelection {
  column: string | null;
  rows: ReadonlySet<number>;
  anchor: number;
}

export const NO_SELECTION: CellSelection = { column: null, rows: new Set(), anchor: -1 };

export interface Modifiers {
  ctrl: boolean;
  shift: boolean;
}

const single = (column: string, row: number): CellSelection => ({ column, rows: new Set([row]), anchor: row });

/** A click on the cell of row position `row` in `column`; Ctrl toggles, Shift extends from the anchor. */
export function clickCell(selection: CellSelection, column: string, row: number, keys: Modifiers): CellSelection {
  if (selection.column !== column) return single(column, row);
  if (keys.ctrl) {
    const rows = new Set(selection.rows);
    if (rows.has(row)) rows.delete(row);
    else rows.add(row);
    return rows.size === 0 ? NO_SELECTION : { column, rows, anchor: row };
  }
  if (keys.shift && selection.anchor >= 0) {
    const rows = new Set(selection.rows);
    for (let at = Math.min(selection.anchor, row); at <= Math.max(selection.anchor, row); at++) rows.add(at);
    return { ...selection, rows };
  }
  return single(column, row);
}

export type SelectionStats = { count: number; sum: number; average: number } | { count: number; sum?: undefined; average?: undefined };

export function selectionStats(selection: CellSelection, pageRows: Record<string, unknown>[]): SelectionStats {
  const numbers: number[] = [];
  for (const position of selection.rows) {
    const value = selection.column === null ? undefined : pageRows[position]?.[selection.column];
    if (typeof value === "number" && Number.isFinite(value)) numbers.push(value);
  }
  const count = selection.rows.size;
  if (numbers.length === 0) return { count };
  const sum = numbers.reduce((total, value) => total + value, 0);
  return { count, sum, average: sum / numbers.length };
}

const statNumber = new Intl.NumberFormat("ru-RU", { maximumFractionDigits: 2 });

/** "Сумма: … | Среднее: … | Кол-во: …" for numbers, else "Выбрано: …". */
export function statsParts(stats: SelectionStats): string[] {
  if (stats.sum === undefined) return [`Выбрано: ${stats.count}`];
  return [`Сумма: ${statNumber.format(stats.sum)}`, `Среднее: ${statNumber.format(stats.average)}`, `Кол-во: ${stats.count}`];
}
