// Roubles as the finance tabs show them: exact with two decimals, or compact in one of five styles
// (each place that shows compact amounts has its own thresholds). Negatives carry U+2212.

export const MINUS = "\u2212";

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
  const negative = Math.round(v * 100) < 0;
  return `${negative ? MINUS : ""}${exactFormat.format(Math.abs(v))}`;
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
  const text = compactMagnitude(Math.abs(v), COMPACT_RULES[style]);
  return v < 0 && Math.abs(v) >= 0.01 ? `${MINUS}${text}` : text;
}

/** "+" before zero or more, U+2212 before a negative value, then the compact magnitude. */
export function signedCompact(value: number | null | undefined, style: CompactStyle): string {
  const v = finite(value);
  return `${v < 0 ? MINUS : "+"}${compactMagnitude(Math.abs(v), COMPACT_RULES[style])}`;
}

/** Whole roubles, grouped, with " ₽" (chart tooltips). */
export const wholeMoney = (value: number): string => `${value < 0 ? MINUS : ""}${fractionFormats[0].format(Math.abs(Math.round(value)))} ₽`;
