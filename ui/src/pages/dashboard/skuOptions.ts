// The options of the filter bar's SKU select, made once for each product list the frame reads and
// moved into every select drawn for it: the bar is drawn anew with each tab that shows it, and a
// seller's thousand products made into options anew would hold that tab's first frame back.
import type { DashboardSku } from "./types";

const made = new WeakMap<readonly DashboardSku[], HTMLOptionElement[]>();

/** One option per product, its text the name and the `nm_id` in parentheses, its value the `nm_id`. */
export function skuOptions(skus: readonly DashboardSku[]): HTMLOptionElement[] {
  let options = made.get(skus);
  if (!options) {
    options = skus.map((sku) => new Option(`${sku.name} (${sku.nm_id})`, String(sku.nm_id)));
    made.set(skus, options);
  }
  return options;
}
