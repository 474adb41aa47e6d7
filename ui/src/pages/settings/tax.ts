// The tax regime as global constants: reading the form's fields from them, and the constants a
// save writes. A stored value wins whenever its key exists, a 0 included.
import type { Constant } from "./ConstantsTab";
import { decimalOrZero } from "./numbers";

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

/** The constants a save writes; the mixed-mode ones only in mixed mode. */
export function taxWrites(fields: TaxFields): Constant[] {
  const always: Constant[] = [
    { key: "tax_mode", value: MODE_CODES.indexOf(fields.mode), unit: "", description: "Режим налогообложения (0=УСН Д, 1=УСН Д-Р, 2=Смешанный)" },
    { key: "Налог", value: decimalOrZero(fields.rate), unit: "%", description: "Ставка налога" },
    {
      key: "tax_initial_revenue",
      value: decimalOrZero(fields.initialRevenue),
      unit: "руб",
      description: "Накопленная выручка с начала года (до начала использования приложения)",
    },
  ];
  if (fields.mode !== "mixed") return always;
  return [
    ...always,
    { key: "tax_threshold", value: decimalOrZero(fields.threshold), unit: "руб", description: "Порог выручки для смены ставки" },
    { key: "tax_rate_before", value: decimalOrZero(fields.rateBefore), unit: "%", description: "Ставка до порога" },
    { key: "tax_rate_after", value: decimalOrZero(fields.rateAfter), unit: "%", description: "Ставка после порога" },
    { key: "tax_accurate_transition", value: fields.accurateTransition ? 1 : 0, unit: "", description: "Точный расчёт перехода порога (1=да)" },
  ];
}
