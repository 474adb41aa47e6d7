// The daily tab's sums of the stock rows of `get_stocks_products`, as it made them before the native
// side summed them: each date's units and value under the SKU filter, and the rows of every product.
export interface DatedStockRow {
  date: string;
  nm_id: number;
  stock_count: number;
  stock_sum?: number;
}

export function stockDays(rows: DatedStockRow[], skuId: number | null) {
  const days = { dates: [] as string[], stock_count: [] as number[], stock_sum: [] as number[], rows: rows.length };
  const listed = [...rows].sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : a.nm_id - b.nm_id));
  for (const row of listed) {
    if (skuId !== null && row.nm_id !== skuId) continue;
    if (days.dates.at(-1) !== row.date) {
      days.dates.push(row.date);
      days.stock_count.push(0);
      days.stock_sum.push(0);
    }
    days.stock_count[days.stock_count.length - 1] += row.stock_count ?? 0;
    days.stock_sum[days.stock_sum.length - 1] += row.stock_sum ?? 0;
  }
  return days;
}
