// The six data sets of the tab, each loaded for the period on its own: a failure of one leaves
// its own error and takes nothing from the others; and what the synchronisations say of the
// period's days: those whose penalties and deductions a run had and those a run still owes (an
// error of its own when that cannot be read).
import { createSignal, type Accessor } from "solid-js";
import {
  get_compliance_summary,
  get_sync_gaps,
  list_antifraud_orders,
  list_deductions,
  list_goods_labeling,
  list_penalties,
  list_warehouse_measurements,
} from "../../../api/commands";
import type { SyncGaps } from "../../../shared/syncGaps";
import { errorText } from "../errorText";
import type { Period } from "./period";
import type { ComplianceDays } from "./summary";
import type {
  AntifraudOrderRow,
  ComplianceSummary,
  DeductionRow,
  GoodsLabelingRow,
  PenaltyRow,
  WarehouseMeasurementRow,
} from "./records";

export interface Loaded<T> {
  value: T;
  error: string | null;
}

export interface Load<T> {
  state: Accessor<Loaded<T>>;
  run(period: Period): Promise<void>;
}

/** A data set that holds `fallback` until loaded and after a failure, and the answer of its latest load only. */
function createLoad<T>(fetch: (period: Period) => Promise<T>, fallback: T): Load<T> {
  const [state, setState] = createSignal<Loaded<T>>({ value: fallback, error: null });
  // The period can change while a load is under way; an older answer must not replace a newer one.
  let latest = 0;
  const run = async (period: Period) => {
    const ticket = ++latest;
    try {
      const value = await fetch(period);
      if (ticket === latest) setState({ value, error: null });
    } catch (error) {
      if (ticket === latest) setState({ value: fallback, error: errorText(error) });
    }
  };
  return { state, run };
}

/** The days of the period whose compliance a run had, and those a run still owes. */
async function complianceDays(period: Period): Promise<ComplianceDays> {
  const gaps = await get_sync_gaps<SyncGaps | null>();
  if (!gaps) throw new Error("нет ответа о синхронизированных днях");
  const within = (days: string[] | undefined) => (days ?? []).filter((day) => day >= period.dateFrom && day <= period.dateTo);
  return { fetched: within(gaps.compliance_fetched_days), owed: within(gaps.compliance_owed_days) };
}

export function createComplianceLoads() {
  const loads = {
    summary: createLoad<ComplianceSummary | null>((p) => get_compliance_summary(p.dateFrom, p.dateTo), null),
    penalties: createLoad<PenaltyRow[]>((p) => list_penalties(p.dateFrom, p.dateTo), []),
    warehouse: createLoad<WarehouseMeasurementRow[]>((p) => list_warehouse_measurements(p.dateFrom, p.dateTo), []),
    deductions: createLoad<DeductionRow[]>((p) => list_deductions(p.dateFrom, p.dateTo), []),
    labeling: createLoad<GoodsLabelingRow[]>((p) => list_goods_labeling(p.dateFrom, p.dateTo), []),
    antifraud: createLoad<AntifraudOrderRow[]>((p) => list_antifraud_orders(p.dateFrom, p.dateTo), []),
    days: createLoad<ComplianceDays | null>(complianceDays, null),
  };
  const reloadAll = (period: Period) => Promise.all(Object.values(loads).map((load) => load.run(period)));
  return { ...loads, reloadAll };
}
