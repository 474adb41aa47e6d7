// What the workspace hands its views: the results, the inputs, and the busy flag and toasts.
import type { ScenarioInputs } from "./scenarioRow";
import type { CashBridgeRecurringRow, ForecastResult } from "./types";

export interface Workspace {
  /** The base result: the inputs, the week labels and saving use it. */
  base: () => ForecastResult;
  /** The stress result while the stress test is on and has answered, else the base result. */
  shown: () => ForecastResult;
  inputs: () => ScenarioInputs;
  patch: (fields: Partial<ScenarioInputs>) => void;
  selectedId: () => number | null;
  recurring: () => CashBridgeRecurringRow[];
  busy: () => boolean;
  help: () => boolean;
  toast: (kind: "ok" | "err", text: string) => void;
  /** Runs an action under the busy flag; a failure becomes an error toast prefixed by `failText`. */
  runBusy: (action: () => Promise<void>, failText?: string) => Promise<void>;
  /** Reloads the forecast, the scenario list and the recurring rows. */
  refresh: () => void;
}
