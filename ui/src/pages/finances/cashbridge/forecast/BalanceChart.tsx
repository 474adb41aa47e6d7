// The balance line over the traffic-light zones, drawn by hand in an 800 × 320 view box.
import { For, Show } from "solid-js";
import { shortKopecks } from "../moneyInput";
import type { ForecastResult } from "../types";
import { AXIS_LABEL_Y, chartGeometry, VIEW } from "./chartGeometry";
import { LINE_LABEL_FONT } from "./lineLabels";
import styles from "../cashbridge.module.css";

export default function BalanceChart(props: { result: ForecastResult; onSelect: (week: number) => void }) {
  const g = () => chartGeometry(props.result);
  const width = VIEW.right - VIEW.left;
  return (
    <svg class={styles.chart} viewBox={`0 0 ${VIEW.width} ${VIEW.height}`} data-testid="balance-chart">
      <rect class={styles.zoneGreen} x={VIEW.left} y={VIEW.top} width={width} height={Math.max(g().cushionY - VIEW.top, 0)} />
      <rect class={styles.zoneYellow} x={VIEW.left} y={g().cushionY} width={width} height={Math.max(g().bufferY - g().cushionY, 0)} />
      <rect class={styles.zoneRed} x={VIEW.left} y={g().bufferY} width={width} height={Math.max(VIEW.bottom - g().bufferY, 0)} />
      <line x1={VIEW.left} x2={VIEW.right} y1={VIEW.bottom} y2={VIEW.bottom} stroke="#ccc" />
      <line x1={VIEW.left} x2={VIEW.right} y1={g().cushionY} y2={g().cushionY} stroke="#da2" stroke-dasharray="4 3" />
      <Show when={g().goalY}>
        {(goalY) => <line x1={VIEW.left} x2={VIEW.right} y1={goalY()} y2={goalY()} stroke="#76c" stroke-dasharray="2 3" data-testid="goal-line" />}
      </Show>
      <line x1={VIEW.left} x2={VIEW.right} y1={g().bufferY} y2={g().bufferY} stroke="#d33" stroke-dasharray="4 3" />
      <polyline points={g().polyline} fill="none" stroke="#358" stroke-width="2" />
      <For each={g().points}>
        {(point) => (
          <>
            <circle
              cx={point.x}
              cy={point.y}
              r={point.index === 0 ? 4 : 5}
              class={styles[`band${point.band}`]}
              style={{ cursor: point.index === 0 ? "default" : "pointer" }}
              onClick={() => point.index > 0 && props.onSelect(point.index)}
            />
            <text
              x={point.x}
              y={point.labelY}
              text-anchor="middle"
              font-size="10"
              fill={point.band === "red" ? "#d33" : undefined}
            >
              {shortKopecks(point.value)}
            </text>
            <text x={point.x} y={AXIS_LABEL_Y} text-anchor="middle" font-size="10">
              {point.index === 0 ? "Старт" : `Н${point.index}`}
            </text>
          </>
        )}
      </For>
      {/* Last, so that no dot or line is drawn over a name. */}
      <For each={g().lineLabels}>
        {(label) => (
          <text x={label.x} y={label.y} text-anchor="end" font-size={String(LINE_LABEL_FONT)} data-testid={`line-label-${label.key}`}>
            {label.text}
          </text>
        )}
      </For>
    </svg>
  );
}
