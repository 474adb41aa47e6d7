// Roubles as the finance tabs show them: exact with two decimals, or compact in one of five styles
// (each place that shows compact amounts has its own thresholds). Negatives carry U+2212, unless
// they show as zero.
import { MINUS, withSign } from "../../../shared/format";

export { MINUS };

export type CompactStyle = "kpi" | "counterparty" | "openAmounts" | "pnl" | "accounts";

interface CompactRule {
  /** What a magnitude below 0.01 shows. */
  tiny: string;
  /** From this magnitude on, thousands with one fraction digit and `thousandsSuffix`. */
  thousandsFrom: number;
  thousandsSuffix: string;
}

const COMPACT_RULES: Record<CompactStyle, CompactRule> = {
  kpi: { tiny: "0", thousandsFrom: 10_000, thousandsSuffix: "K" },
  counterparty: { tiny: "0", thousandsFrom: 1_000, thousandsSuffix: " тыс." },
  openAmounts: { tiny: "0", thousandsFrom: 10_000, thousandsSuffix: "K" },
  pnl: { tiny: "—", thousandsFrom: 10_000, thousandsSuffix: "K" },
  accounts: { tiny: "0", thousandsFrom: 10_000, thousandsSuffix: "K" },
};

const exactFormat = new Intl.NumberFormat("ru-RU", { minimumFractionDigits: 2, maximumFractionDigits: 2 });
const fractionFormats = [0, 1, 2].map((digits) => new Intl.NumberFormat("ru-RU", { maximumFractionDigits: digits }));

const finite = (value: number | null | undefined): number => (typeof value === "number" && Number.isFinite(value) ? value : 0);

/** Two decimals, grouped, U+2212 before a negative amount; no currency. */
export function exactAmount(value: number | null | undefined): string {
  const v = finite(value);
  return withSign(v, exactFormat.format(Math.abs(v)));
}

/** `exactAmount` followed by " ₽". */
export const exactMoney = (value: number | null | undefined): string => `${exactAmount(value)} ₽`;

function compactMagnitude(magnitude: number, rule: CompactRule): string {
  if (magnitude < 0.01) return rule.tiny;
  if (magnitude >= 1_000_000) return `${fractionFormats[2].format(magnitude / 1_000_000)} млн`;
  if (magnitude >= rule.thousandsFrom) return `${fractionFormats[1].format(magnitude / 1_000)}${rule.thousandsSuffix}`;
  return fractionFormats[0].format(Math.round(magnitude));
}

/** The compact form of `value` in `style`, with U+2212 before a negative one. */
export function compactAmount(value: number | null | undefined, style: CompactStyle): string {
  const v = finite(value);
  return withSign(v, compactMagnitude(Math.abs(v), COMPACT_RULES[style]));
}

/** "+" before zero or more, U+2212 before a negative value, then the compact magnitude; a negative
 * value that shows as zero takes "+". */
export function signedCompact(value: number | null | undefined, style: CompactStyle): string {
  const v = finite(value);
  const signed = withSign(v, compactMagnitude(Math.abs(v), COMPACT_RULES[style]));
  return signed.startsWith(MINUS) ? signed : `+${signed}`;
}

/** Whole roubles, grouped, with " ₽" (chart tooltips). */
export const wholeMoney = (value: number): string => `${withSign(value, fractionFormats[0].format(Math.abs(Math.round(value))))} ₽`;
