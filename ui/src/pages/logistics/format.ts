// The number formats every logistics view shares. Negative amounts carry "−" (U+2212).
import { openUrl } from "../../api";
import { productPageUrl } from "../../shared/storefront";
import { formatDecimal, withSign } from "../../shared/format";

export const MINUS = "\u2212";
const grouped = new Intl.NumberFormat("ru-RU", { maximumFractionDigits: 0 });

export const formatQuantity = (value: number): string => grouped.format(Math.round(value));

export const formatRubSigned = (value: number): string =>
  `${Math.round(value) < 0 ? MINUS : ""}${grouped.format(Math.round(Math.abs(value)))} ₽`;

/** "+" before positive amounts too: the simulator's savings. */
export const formatRubPlusMinus = (value: number): string => (Math.round(value) > 0 ? `+${formatRubSigned(value)}` : formatRubSigned(value));

export function formatRubCompact(value: number): string {
  const abs = Math.abs(value);
  if (abs >= 1_000_000) return `${withSign(value, formatDecimal(abs / 1_000_000, 2))} млн ₽`;
  if (abs >= 10_000) return `${withSign(value, String(Math.round(abs / 1000)))}k ₽`;
  return `${withSign(value, grouped.format(Math.round(abs)))} ₽`;
}

export const formatIndex = (value: number): string => formatDecimal(value, 2);

export function formatHours(hours: number): string {
  if (hours < 24) return `${Math.round(hours)}ч`;
  const days = Math.floor(hours / 24);
  const rest = Math.round(hours - days * 24);
  return rest === 0 ? `${days}д` : `${days}д ${rest}ч`;
}

/** The marketplace's own page of a SKU, through the shell's opener. */
export const openProductPage = (nmId: number): Promise<void> => openUrl(productPageUrl(nmId));
