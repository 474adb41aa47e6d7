// A point of the balance chart: the opening balance (index 0) or a week's closing balance, where the
// chart draws it. The geometry places the points and the line names keep clear of them.
import type { Band } from "../types";

export interface ChartPoint {
  index: number;
  value: number;
  x: number;
  y: number;
  band: Band;
  /** Where the point's value is written: under a red point, unless that would reach the axis labels. */
  labelY: number;
}
