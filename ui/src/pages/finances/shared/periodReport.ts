// The state every period-bar tab shares: its period, the last report, a loading flag and an error.
// A failed load keeps the last report; when loads overlap, only the latest one's answer counts.
import { createSignal, onMount } from "solid-js";
import { presetPeriod, type Period, type Preset } from "./period";
import type { GroupBy } from "./types";

/** What the period bar drives: presets and grouping reload at once, typed dates wait for `apply`. */
export interface PeriodControls {
  period: () => Period;
  choosePreset: (preset: Exclude<Preset, "custom">) => void;
  typeRange: (change: { from?: string; to?: string }) => void;
  apply: () => void;
  chooseGroupBy: (groupBy: GroupBy) => void;
}

export interface PeriodReport<T> extends PeriodControls {
  result: () => T | null;
  loading: () => boolean;
  error: () => string | null;
  reload: () => Promise<void>;
}

export function createPeriodReport<T>(
  initial: Exclude<Preset, "custom">,
  load: (from: string, to: string, groupBy: GroupBy) => Promise<T>,
): PeriodReport<T> {
  const [period, setPeriod] = createSignal<Period>(presetPeriod(initial));
  const [result, setResult] = createSignal<T | null>(null);
  const [loading, setLoading] = createSignal(false);
  const [error, setError] = createSignal<string | null>(null);
  let latest = 0;

  const reload = async () => {
    const request = ++latest;
    const { from, to, groupBy } = period();
    setLoading(true);
    try {
      const answer = await load(from, to, groupBy);
      if (request !== latest) return;
      setResult(() => answer);
      setError(null);
    } catch (failure) {
      if (request === latest) setError(String(failure));
    } finally {
      if (request === latest) setLoading(false);
    }
  };

  onMount(() => void reload());

  return {
    period,
    result,
    loading,
    error,
    reload,
    choosePreset: (preset) => {
      setPeriod(presetPeriod(preset));
      void reload();
    },
    typeRange: (change) => setPeriod((current) => ({ ...current, ...change, preset: "custom" })),
    apply: () => {
      setPeriod((current) => ({ ...current, preset: "custom" }));
      void reload();
    },
    chooseGroupBy: (groupBy) => {
      setPeriod((current) => ({ ...current, groupBy }));
      void reload();
    },
  };
}
