// The simulator's scenario rows and the texts of its result.
import { formatRubPlusMinus, formatRubSigned } from "../format";
import { formatDecimal } from "../../../shared/format";

export interface SimulationInput {
  nm_id: number;
  destination_office_name: string;
  additional_orders: number;
}

export interface SimulationResult {
  baseline_il: number;
  baseline_irp_pct: number;
  projected_il: number;
  projected_irp_pct: number;
  savings_per_month_rub: number;
  assumptions: string[];
}

export const MAX_ROWS = 5;
export const MAX_QUANTITY = 10_000;

export const newRow = (): SimulationInput => ({ nm_id: 0, destination_office_name: "", additional_orders: 50 });

/** The typed quantity, clamped to 0 … 10 000; anything that is no number is 0. */
export function quantityOf(typed: string): number {
  const value = Math.trunc(Number(typed));
  if (typed.trim() === "" || !Number.isFinite(value)) return 0;
  return Math.min(MAX_QUANTITY, Math.max(0, value));
}

export const isValidRow = (row: SimulationInput): boolean =>
  row.nm_id > 0 && row.destination_office_name !== "" && row.additional_orders > 0;

export function readiness(validCount: number): string {
  if (validCount === 0) return "Заполни SKU + склад + количество";
  return `Готово к расчёту: ${validCount} ${validCount === 1 ? "симуляция" : "симуляций"}`;
}

export function savingsBadge(savings: number): { text: string; tone: "neutral" | "good" | "bad" } {
  if (Math.abs(savings) < 0.5) return { text: `Экономия: ≈ ${formatRubSigned(0)} / мес`, tone: "neutral" };
  if (savings > 0) return { text: `Экономия: ${formatRubPlusMinus(savings)} / мес`, tone: "good" };
  return { text: `Доп. расход: ${formatRubPlusMinus(savings)} / мес`, tone: "bad" };
}

/** The bracketed change of the projected index, or null when it moved less than 0.005. */
export function indexChange(baseline: number, projected: number): { arrow: "▼" | "▲"; amount: string } | null {
  const diff = projected - baseline;
  if (Math.abs(diff) < 0.005) return null;
  return { arrow: diff < 0 ? "▼" : "▲", amount: formatDecimal(Math.abs(diff), 2) };
}
