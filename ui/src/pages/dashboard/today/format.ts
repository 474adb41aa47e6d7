// The live view's formats: roubles and percentages with their sign, hours, ages and the source of
// a buyout rate.
const MINUS = "\u2212";
const grouped = new Intl.NumberFormat("ru-RU", { maximumFractionDigits: 0 });

export const roubles = (value: number): string => `${grouped.format(Math.round(value))} ₽`;

const sign = (rounded: number) => (rounded > 0 ? "+" : rounded < 0 ? MINUS : "");

/** "+1 500 ₽" or "−1 500 ₽" (U+2212); no sign for 0. */
export const signedRoubles = (value: number): string => `${sign(Math.round(value))}${grouped.format(Math.abs(Math.round(value)))} ₽`;

export const signedPercent = (value: number): string => `${sign(Math.round(value))}${Math.abs(Math.round(value))}%`;

export const twoDigits = (hour: number): string => String(hour).padStart(2, "0");

/** The age of a time: "только что", "N мин назад", "N ч назад"; "—" for no time. */
export function ageOf(time: string | number, now: number): string {
  const at = typeof time === "number" ? time : Date.parse(time);
  if (!Number.isFinite(at)) return "—";
  const seconds = Math.max(0, Math.round((now - at) / 1000));
  if (seconds < 60) return "только что";
  const minutes = Math.round(seconds / 60);
  if (minutes < 60) return `${minutes} мин назад`;
  return `${Math.round(minutes / 60)} ч назад`;
}

export const BUYOUT_SOURCES: Record<string, string> = { weekday_match: "своя история", kabinet_avg: "средн. по кабинету", default: "дефолт" };
export const buyoutSourceLabel = (source: string): string => BUYOUT_SOURCES[source] ?? source;
