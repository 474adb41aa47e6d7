// The pivot of stock cells by a row key and size: numeric sizes first in numeric order, the
// others in Russian order; rows by total, largest first; totals per size and the largest cell.
export interface StockCell {
  nm_id: number;
  product_name: string;
  office_name: string;
  size_name: string;
  stock_units: number;
}

export interface PivotRow {
  key: string;
  label: string;
  units: Record<string, number>;
  total: number;
}

export interface SizePivot {
  sizes: string[];
  rows: PivotRow[];
  sizeTotals: Record<string, number>;
  grandTotal: number;
  largest: number;
}

const NUMERIC_SIZE = /^[\d.,\s-]+$/;

/** A size's number, when its text reads as one (a comma is the decimal point). */
function sizeNumber(size: string): number | null {
  if (!NUMERIC_SIZE.test(size)) return null;
  const value = Number.parseFloat(size.replace(/\s/g, "").replace(",", "."));
  return Number.isNaN(value) ? null : value;
}

export function compareSizes(a: string, b: string): number {
  const [x, y] = [sizeNumber(a), sizeNumber(b)];
  if (x !== null && y !== null) return x - y;
  if (x !== null) return -1;
  if (y !== null) return 1;
  return a.localeCompare(b, "ru");
}

export function sizePivot(cells: StockCell[], rowKey: (cell: StockCell) => string, rowLabel: (cell: StockCell) => string): SizePivot {
  const sizes = new Set<string>();
  const rows = new Map<string, PivotRow>();
  const sizeTotals: Record<string, number> = {};
  let grandTotal = 0;
  for (const cell of cells) {
    const key = rowKey(cell);
    let row = rows.get(key);
    if (!row) rows.set(key, (row = { key, label: rowLabel(cell), units: {}, total: 0 }));
    const units = cell.stock_units ?? 0;
    sizes.add(cell.size_name);
    row.units[cell.size_name] = (row.units[cell.size_name] ?? 0) + units;
    row.total += units;
    sizeTotals[cell.size_name] = (sizeTotals[cell.size_name] ?? 0) + units;
    grandTotal += units;
  }
  const sorted = [...rows.values()].sort((a, b) => b.total - a.total);
  const largest = sorted.reduce((most, row) => Math.max(most, ...Object.values(row.units)), 0);
  return { sizes: [...sizes].sort(compareSizes), rows: sorted, sizeTotals, grandTotal, largest };
}

/** The shade of a cell with units: stronger the closer it is to the largest cell. */
export const cellShade = (units: number, largest: number): string =>
  `rgba(8, 145, 178, ${(0.06 + (largest > 0 ? units / largest : 0) * 0.34).toFixed(3)})`;

