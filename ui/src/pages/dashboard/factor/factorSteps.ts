// The steps of the profit bridge: the previous profit, each factor's contribution (the commission
// expandable into its five components), the current profit; and the rows of the factor table.
import { formatPercent } from "../../../shared/format";
export interface FactorRow {
  key: string;
  label: string;
  prev_value: number;
  curr_value: number;
  delta: number;
  delta_pct: number | null;
  direction: string;
  contribution_to_profit: number;
}

export interface FactorResult {
  prev_net_profit: number;
  curr_net_profit: number;
  delta_net_profit: number;
  factors: FactorRow[];
  commission_breakdown?: Partial<Record<CommissionPart, FactorRow>>;
  data_quality?: { prev_has_data: boolean; curr_has_data: boolean; warning: string | null };
}

export type CommissionPart = "vw" | "vw_nds" | "acquiring" | "reward" | "other";
export const COMMISSION_PARTS: CommissionPart[] = ["vw", "vw_nds", "acquiring", "reward", "other"];
export const COMMISSION_KEY = "commission";

export interface FactorStep {
  key: string;
  label: string;
  value: number;
  total: boolean;
  color: string;
  hint?: string;
}

const deltaColor = (value: number) => (Math.abs(value) < 0.5 ? "#9ca3af" : value >= 0 ? "#22c55e" : "#ef4444");

const components = (result: FactorResult): FactorRow[] =>
  COMMISSION_PARTS.map((part) => result.commission_breakdown?.[part]).filter((row): row is FactorRow => Boolean(row));

export function factorSteps(result: FactorResult, expanded: boolean): FactorStep[] {
  const steps: FactorStep[] = [{ key: "prev", label: "Прибыль (prev)", value: result.prev_net_profit, total: true, color: "#8b5cf6" }];
  const delta = (row: FactorRow, label: string, hint?: string) => {
    if (Math.abs(row.contribution_to_profit) < 1) return;
    const value = row.contribution_to_profit;
    steps.push({ key: row.key, label, value, total: false, color: deltaColor(value), ...(hint ? { hint } : {}) });
  };
  for (const factor of result.factors ?? []) {
    if (factor.key === COMMISSION_KEY && expanded) {
      for (const part of components(result)) delta(part, `Δ${part.label} ▲`, "👆 Клик — свернуть компоненты");
    } else if (factor.key === COMMISSION_KEY) delta(factor, `Δ${factor.label} ▼`, "👆 Клик — раскрыть по компонентам");
    else delta(factor, `Δ${factor.label}`);
  }
  const curr = result.curr_net_profit;
  steps.push({ key: "curr", label: "Прибыль (curr)", value: curr, total: true, color: curr >= 0 ? "#059669" : "#dc2626" });
  return steps;
}

/** The keys a click toggles: the five components while expanded, else the commission. */
export const clickableKeys = (result: FactorResult, expanded: boolean): string[] =>
  expanded ? components(result).map((row) => row.key) : [COMMISSION_KEY];

/** The table's rows: every factor, the commission replaced by its components while expanded. */
export function factorTableRows(result: FactorResult, expanded: boolean): (FactorRow & { component: boolean })[] {
  return (result.factors ?? []).flatMap((factor): (FactorRow & { component: boolean })[] =>
    factor.key === COMMISSION_KEY && expanded
      ? components(result).map((row) => ({ ...row, component: true }))
      : [{ ...factor, component: false }],
  );
}

const MINUS = "\u2212";
const grouped = new Intl.NumberFormat("ru-RU", { maximumFractionDigits: 0 });

export const money = (value: number): string => `${grouped.format(Math.round(value))} ₽`;

/** "+" or "−" (U+2212) before the rounded absolute value; no sign for 0. */
export function signedMoney(value: number): string {
  const rounded = Math.round(value);
  const sign = rounded > 0 ? "+" : rounded < 0 ? MINUS : "";
  return `${sign}${grouped.format(Math.abs(rounded))} ₽`;
}

export const percentChange = (value: number | null): string => (value === null || value === undefined ? "—" : `${value > 0 ? "+" : ""}${formatPercent(value)}`);
