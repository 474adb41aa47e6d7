// The temperature of the day: its tone by the pace against the usual profile and the forecast,
// and the filled share of the ring.
import type { LiveSnapshot } from "../../../stores/liveSnapshot";

export type Tone = "none" | "crit" | "great" | "good" | "normal" | "low";

export interface DayTone {
  tone: Tone;
  emoji: string;
  label: string;
}

export function dayTone(snapshot: Pick<LiveSnapshot, "tempo_pct" | "forecast">): DayTone {
  const tempo = snapshot.tempo_pct;
  if (tempo === null || tempo === undefined) return { tone: "none", emoji: "🌅", label: "Рано судить" };
  if (snapshot.forecast && snapshot.forecast.profit_eod_rub < 0) return { tone: "crit", emoji: "🚨", label: "Убыточный день" };
  if (tempo >= 30) return { tone: "great", emoji: "🔥", label: "Отличный день" };
  if (tempo >= 8) return { tone: "good", emoji: "🟢", label: "Хороший день" };
  if (tempo >= -12) return { tone: "normal", emoji: "🟡", label: "Нормальный день" };
  return { tone: "low", emoji: "🔴", label: "Ниже ожиданий" };
}

/** The ring's filled percent: half at the usual pace, between 5 and 100. */
export const ringPercent = (tempo: number): number => Math.min(100, Math.max(5, 50 + tempo / 2));

export const RING_RADIUS = 42;
const CIRCUMFERENCE = 2 * Math.PI * RING_RADIUS;

/** The stroke dash of a ring filled to `percent`. */
export const ringDash = (percent: number): string => `${((percent / 100) * CIRCUMFERENCE).toFixed(1)} ${CIRCUMFERENCE.toFixed(1)}`;
