// A KPI card's 42-day trend, drawn as plain SVG; hovering shows the nearest day.
import { createMemo, createSignal, Show } from "solid-js";
import type { SparklineModel } from "./models";
import { nearestIndex, SPARK_HEIGHT, SPARK_WIDTH, sparkDate, sparkGeometry, sparkValue } from "./sparkline";
import styles from "./Kpi.module.css";

const COLOURS = { good: "var(--color-success)", bad: "var(--color-error)", neutral: "var(--color-text-secondary)" };

export default function Sparkline(props: { model: SparklineModel }) {
  const geometry = createMemo(() => sparkGeometry(props.model.points));
  const [hovered, setHovered] = createSignal<{ index: number; clientX: number; top: number } | null>(null);
  const colour = () => COLOURS[props.model.sentiment];

  const hover = (event: MouseEvent) => {
    const box = (event.currentTarget as SVGSVGElement).getBoundingClientRect();
    const scale = box.width ? SPARK_WIDTH / box.width : 1;
    const index = nearestIndex((event.clientX - box.left) * scale, geometry().step, props.model.points.length);
    setHovered({ index, clientX: event.clientX, top: box.top });
  };

  return (
    <div class={styles.spark}>
      <svg
        viewBox={`0 0 ${SPARK_WIDTH} ${SPARK_HEIGHT}`}
        width={SPARK_WIDTH}
        height={SPARK_HEIGHT}
        preserveAspectRatio="none"
        onMouseMove={hover}
        onMouseLeave={() => setHovered(null)}
      >
        <path d={geometry().area} fill={colour()} fill-opacity={props.model.sentiment === "neutral" ? 0.1 : 0.12} stroke="none" />
        <path d={geometry().line} fill="none" stroke={colour()} stroke-width="1.6" />
        <Show when={hovered()}>
          {(at) => {
            const point = () => geometry().points[at().index];
            return (
              <>
                <line x1={point().x} x2={point().x} y1="0" y2={SPARK_HEIGHT} stroke={colour()} stroke-dasharray="2 2" />
                <circle cx={point().x} cy={point().y} r="2.5" fill={colour()} />
              </>
            );
          }}
        </Show>
      </svg>
      <Show when={hovered()}>
        {(at) => (
          <div class={styles.sparkTip} style={{ left: `${at().clientX}px`, top: `${at().top - 8}px` }}>
            <span>{sparkDate(props.model.dates[at().index] ?? "")}</span>{" "}
            <b>{sparkValue(props.model.points[at().index], props.model.unit)}</b>
          </div>
        )}
      </Show>
    </div>
  );
}
