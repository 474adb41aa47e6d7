// The balance chart's geometry: an 800 × 320 view box, the plot from x 60 to 780 and y 20 to 300.
import type { Band, ForecastResult } from "../types";
import type { ChartPoint } from "./chartPoint";
import { placeLineLabels, type LineLabel } from "./lineLabels";

export const VIEW = { width: 800, height: 320, left: 60, right: 780, top: 20, bottom: 300 };

export interface ChartGeometry {
  points: ChartPoint[];
  cushionY: number;
  bufferY: number;
  goalY: number | null;
  lineLabels: LineLabel[];
  polyline: string;
}

const clampY = (y: number) => Math.min(Math.max(y, VIEW.top), VIEW.bottom);

/** The baseline of the week names under the plot. */
export const AXIS_LABEL_Y = 316;
const LABEL_ABOVE = 9;
const LABEL_BELOW = 16;
// Text 10 units high must end this far above the week names.
const AXIS_CLEARANCE = 12;

function valueLabelY(y: number, band: Band): number {
  const below = y + LABEL_BELOW;
  return band === "red" && below <= AXIS_LABEL_Y - AXIS_CLEARANCE ? below : y - LABEL_ABOVE;
}

export function chartGeometry(result: ForecastResult): ChartGeometry {
  const values = [result.opening_balance_kopecks, ...result.weeks.map((week) => week.closing_kopecks)];
  const n = Math.max(result.weeks.length, 1);
  let top = Math.max(result.cushion_kopecks, result.goal_kopecks, ...values);
  const bottom = Math.min(0, ...values);
  if (top === bottom) top = bottom + 1;
  top += (top - bottom) * 0.08;
  const y = (v: number) => VIEW.top + ((top - v) / (top - bottom)) * (VIEW.bottom - VIEW.top);
  const x = (i: number) => VIEW.left + (i / n) * (VIEW.right - VIEW.left);
  const openingBand: Band =
    result.opening_balance_kopecks < result.buffer_kopecks ? "red" : result.opening_balance_kopecks < result.cushion_kopecks ? "yellow" : "green";
  const points = values.map((value, index) => {
    const band = index === 0 ? openingBand : result.weeks[index - 1].band;
    return { index, value, x: x(index), y: y(value), band, labelY: valueLabelY(y(value), band) };
  });
  const lines = {
    cushionY: clampY(y(result.cushion_kopecks)),
    bufferY: clampY(y(result.buffer_kopecks)),
    goalY: result.personal_goal_kopecks > 0 ? clampY(y(result.goal_kopecks)) : null,
  };
  return {
    points,
    ...lines,
    lineLabels: placeLineLabels(result, lines, points, VIEW, AXIS_LABEL_Y),
    polyline: points.map((p) => `${p.x.toFixed(1)},${p.y.toFixed(1)}`).join(" "),
  };
}
