// The figures the insights sub-tab derives: size-fit shares of a SKU and the photo sample.
import { safeUrl } from "../safeUrl";

export interface SizeFitSku {
  nm_id: number;
  product_name?: string | null;
  with_size: number;
  ok: number;
  smaller: number;
  bigger: number;
}

export const FIT_ROWS = 10;
export const PHOTO_SAMPLES = 11;

/** The shares in per cent of ok, small and big among the reviews with a size; all 0 without any. */
export function fitShares(sku: SizeFitSku) {
  const share = (count: number) => (sku.with_size > 0 ? (count * 100) / sku.with_size : 0);
  return { ok: share(sku.ok), smaller: share(sku.smaller), bigger: share(sku.bigger) };
}

export function fitLegend(sku: SizeFitSku): string {
  const shares = fitShares(sku);
  let text = `${Math.round(shares.ok)}% ок`;
  if (sku.smaller > 0) text += ` · ${Math.round(shares.smaller)}% мало`;
  if (sku.bigger > 0) text += ` · ${Math.round(shares.bigger)}% велик`;
  return text;
}

/** The first sample addresses that are plain web addresses, and how many photo reviews are not shown. */
export function photoSample(count: number, urls: unknown[]): { shown: string[]; more: number } {
  const shown = urls.slice(0, PHOTO_SAMPLES).map(safeUrl).filter((url): url is string => url !== null);
  return { shown, more: Math.max(0, count - PHOTO_SAMPLES) };
}
