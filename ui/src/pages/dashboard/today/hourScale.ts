// The hourly chart's scale and geometry: the top of the scale from the largest count, the bar
// heights, the profile's polyline over a 240 × 100 box and the "now" line.
import type { HourPoint } from "../../../stores/liveSnapshot";

export function scaleTop(largest: number): number {
  if (largest <= 4) return 4;
  if (largest <= 8) return 8;
  if (largest <= 20) return Math.ceil(largest / 5) * 5;
  if (largest <= 100) return Math.ceil(largest / 10) * 10;
  return Math.ceil(largest / 50) * 50;
}

export const scaleLabels = (top: number): number[] => [top, Math.round(top / 2), 0];

/** A series is shown when it has 24 hours and some orders. */
export const shownSeries = (points: HourPoint[]): boolean => points.length === 24 && points.some((point) => point.orders > 0);

/** A bar's height in percent of the chart; 0 means the 2 px stub. */
export const barHeight = (orders: number, top: number): number => (orders > 0 ? Math.max((orders / top) * 100, 3) : 0);

/** The index of the first hour with the day's maximum, when it is above 0. */
export function peakIndex(points: HourPoint[]): number {
  const largest = Math.max(0, ...points.map((point) => point.orders));
  return largest > 0 ? points.findIndex((point) => point.orders === largest) : -1;
}

export const profilePoints = (points: HourPoint[], top: number): string =>
  points.map((point) => `${point.hour * 10 + 5},${(100 - (point.orders / top) * 100).toFixed(1)}`).join(" ");

export const nowX = (hour: number, minutes: number): number => (hour + minutes / 60) * 10;
