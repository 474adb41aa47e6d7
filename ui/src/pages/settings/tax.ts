// The tax regime as global constants: reading the form's fields from them, and the constants a
// save writes. A stored value wins whenever its key exists, a 0 included. A save writes nothing
// while a field it writes holds no number.
import type { Constant } from "./ConstantsTab";
import { typedNumber } from "./numbers";

export type TaxMode = "usn_income" | "usn_income_expenses" | "mixed";

export const TAX_MODES: { mode: TaxMode; label: string }[] = [
  { mode: "usn_income", label: "УСН Доходы" },
  { mode: "usn_income_expenses", label: "УСН Доходы − Расходы" },
  { mode: "mixed", label: "Смешанный режим" },
];

export interface TaxFields {
  mode: TaxMode;
  rate: string;
  threshold: string;
  rateBefore: string;
  rateAfter: string;
  initialRevenue: string;
  accurateTransition: boolean;
}

export const INITIAL_TAX_FIELDS: TaxFields = {
  mode: "usn_income",
  rate: "6",
  threshold: "",
  rateBefore: "6",
  rateAfter: "15",
  initialRevenue: "0",
  accurateTransition: false,
};

const MODE_CODES: TaxMode[] = ["usn_income", "usn_income_expenses", "mixed"];

export function taxFieldsFrom(constants: Constant[]): TaxFields {
  const stored = new Map(constants.map((row) => [row.key, row.value]));
  const text = (key: string, initial: string) => (stored.has(key) ? String(stored.get(key)) : initial);
  return {
    mode: MODE_CODES[stored.get("tax_mode") ?? 0] ?? "usn_income",
    rate: text("Налог", INITIAL_TAX_FIELDS.rate),
    threshold: text("tax_threshold", INITIAL_TAX_FIELDS.threshold),
    rateBefore: text("tax_rate_before", INITIAL_TAX_FIELDS.rateBefore),
    rateAfter: text("tax_rate_after", INITIAL_TAX_FIELDS.rateAfter),
    initialRevenue: text("tax_initial_revenue", INITIAL_TAX_FIELDS.initialRevenue),
    accurateTransition: stored.get("tax_accurate_transition") === 1,
  };
}

/** The fields typed as numbers. */
export type TaxNumberField = "rate" | "threshold" | "rateBefore" | "rateAfter" | "initialRevenue";

/** Why each refused field holds no number, by field. */
export type TaxRefusals = Partial<Record<TaxNumberField, string>>;

/** The constant each number field writes, in the order of the writes. */
const NUMBER_CONSTANTS: (Omit<Constant, "value"> & { field: TaxNumberField; mixedOnly?: true })[] = [
  { field: "rate", key: "Налог", unit: "%", description: "Ставка налога" },
  {
    field: "initialRevenue",
    key: "tax_initial_revenue",
    unit: "руб",
    description: "Накопленная выручка с начала года (до начала использования приложения)",
  },
  { field: "threshold", key: "tax_threshold", unit: "руб", description: "Порог выручки для смены ставки", mixedOnly: true },
  { field: "rateBefore", key: "tax_rate_before", unit: "%", description: "Ставка до порога", mixedOnly: true },
  { field: "rateAfter", key: "tax_rate_after", unit: "%", description: "Ставка после порога", mixedOnly: true },
];

/** The constants a save writes, the mixed-mode ones only in mixed mode; or, when a field it writes
 * holds no number, the refusals, and nothing is written. */
export function taxWrites(fields: TaxFields): { writes: Constant[] } | { refusals: TaxRefusals } {
  const mixed = fields.mode === "mixed";
  const numbers: Constant[] = [];
  const refusals: TaxRefusals = {};
  for (const { field, mixedOnly, ...constant } of NUMBER_CONSTANTS) {
    if (mixedOnly && !mixed) continue;
    const typed = typedNumber(fields[field]);
    if ("value" in typed) numbers.push({ ...constant, value: typed.value });
    else refusals[field] = typed.refused;
  }
  if (Object.keys(refusals).length > 0) return { refusals };
  const mode = { key: "tax_mode", value: MODE_CODES.indexOf(fields.mode), unit: "", description: "Режим налогообложения (0=УСН Д, 1=УСН Д-Р, 2=Смешанный)" };
  if (!mixed) return { writes: [mode, ...numbers] };
  const exact = { key: "tax_accurate_transition", value: fields.accurateTransition ? 1 : 0, unit: "", description: "Точный расчёт перехода порога (1=да)" };
  return { writes: [mode, ...numbers, exact] };
}
