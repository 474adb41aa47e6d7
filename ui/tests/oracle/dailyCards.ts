// ROI and ROCE of a period as the daily cards computed them from its totals.

const ratio = (part: number, whole: number) => (whole === 0 ? 0 : (part / whole) * 100);

/** ROI and ROCE from a set of totals; any other key its total, or 0. */
export function fromTotals(key: string, totals: Record<string, number>): number {
  const total = (name: string) => totals[name] ?? 0;
  const net = total("чистая_прибыль_руб");
  if (key === "roi") {
    const invested = ["комиссия_факт_руб", "себестоимость_товара_руб", "внешние_расходы_руб", "налог_руб"].reduce(
      (sum, name) => sum + Math.abs(total(name)),
      0,
    );
    return ratio(net, invested);
  }
  if (key === "roce") return ratio(net, Math.abs(total("себестоимость_товара_руб")));
  return total(key);
}
