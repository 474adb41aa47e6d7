// Where the balance chart writes the names of its cushion, goal and buffer lines: right-aligned at
// the plot's right edge, above the line (the buffer's below), unless that box would touch a point,
// a point's value, a week name or a line name already placed; then the nearest free place to the
// left, on either side of the line, and failing that a row or two farther from it.
import { shortKopecks } from "../moneyInput";
import type { ForecastResult } from "../types";
import type { ChartPoint } from "./chartPoint";

export interface Box {
  left: number;
  right: number;
  top: number;
  bottom: number;
}

export interface LineLabel {
  key: "cushion" | "goal" | "buffer";
  text: string;
  /** The right end of the text (it is right-aligned) and its baseline. */
  x: number;
  y: number;
}

export const LINE_LABEL_FONT = 11;
export const POINT_LABEL_FONT = 10;
const ABOVE = 4;
const BELOW = 12;
const STEP = 8;
const ROW = 12;
const ROWS = 3;
const GAP = 2;

/** A generous width of `text` in the chart's sans-serif font: wide enough never to be short. */
export function textWidth(text: string, fontSize: number): number {
  let ems = 0;
  for (const char of text) ems += (char.codePointAt(0) ?? 0) > 0x2000 ? 1.3 : 0.64;
  return ems * fontSize;
}

/** The box of a text at (`x`, baseline `y`), anchored at its end, middle or start. */
export function textBox(text: string, x: number, y: number, fontSize: number, anchor: "end" | "middle" | "start"): Box {
  const width = textWidth(text, fontSize);
  const left = anchor === "end" ? x - width : anchor === "middle" ? x - width / 2 : x;
  return { left, right: left + width, top: y - fontSize * 0.85, bottom: y + fontSize * 0.25 };
}

export const overlaps = (a: Box, b: Box): boolean =>
  a.left < b.right + GAP && b.left < a.right + GAP && a.top < b.bottom + GAP && b.top < a.bottom + GAP;

/** What a line's name must stay clear of: each dot, each value and each week name. */
export function pointBoxes(points: ChartPoint[], axisLabelY: number): Box[] {
  return points.flatMap((point) => [
    { left: point.x - 5, right: point.x + 5, top: point.y - 5, bottom: point.y + 5 },
    textBox(shortKopecks(point.value), point.x, point.labelY, POINT_LABEL_FONT, "middle"),
    textBox(point.index === 0 ? "Старт" : `Н${point.index}`, point.x, axisLabelY, POINT_LABEL_FONT, "middle"),
  ]);
}

interface Line {
  key: LineLabel["key"];
  text: string;
  y: number;
  below: boolean;
}

export function placeLineLabels(
  result: ForecastResult,
  lines: { cushionY: number; goalY: number | null; bufferY: number },
  points: ChartPoint[],
  view: { left: number; right: number; top: number },
  axisLabelY: number,
): LineLabel[] {
  const wanted: Line[] = [
    { key: "cushion", text: `подушка ${shortKopecks(result.cushion_kopecks)}`, y: lines.cushionY, below: false },
    ...(lines.goalY === null ? [] : [{ key: "goal" as const, text: `🎯 цель ${shortKopecks(result.goal_kopecks)}`, y: lines.goalY, below: false }]),
    { key: "buffer", text: `буфер ${shortKopecks(result.buffer_kopecks)}`, y: lines.bufferY, below: true },
  ];
  const taken = pointBoxes(points, axisLabelY);
  const placed: LineLabel[] = [];
  for (const line of wanted) {
    const width = textWidth(line.text, LINE_LABEL_FONT);
    const fits = (x: number, y: number) => {
      const box = textBox(line.text, x, y, LINE_LABEL_FONT, "end");
      return box.top >= 0 && box.bottom <= axisLabelY - POINT_LABEL_FONT && !taken.some((other) => overlaps(box, other));
    };
    const above = (row: number) => line.y - ABOVE - row * ROW;
    const below = (row: number) => line.y + BELOW + row * ROW;
    let spot: { x: number; y: number } | null = null;
    // Next to the line first, anywhere along it; then a row farther out.
    for (let row = 0; row < ROWS && !spot; row++) {
      const baselines = line.below ? [below(row), above(row)] : [above(row), below(row)];
      for (let x = view.right; x - width >= view.left && !spot; x -= STEP) {
        const y = baselines.find((baseline) => fits(x, baseline));
        if (y !== undefined) spot = { x, y };
      }
    }
    // A chart too crowded for any free place keeps the usual one.
    const { x, y } = spot ?? { x: view.right, y: line.below ? below(0) : above(0) };
    placed.push({ key: line.key, text: line.text, x, y });
    taken.push(textBox(line.text, x, y, LINE_LABEL_FONT, "end"));
  }
  return placed;
}
