// One headline figure: the compact value (exact in the tooltip), its change and its sparkline.
import { Show } from "solid-js";
import { compactAmount, exactMoney } from "../shared/money";
import Sparkline, { SPARK_COLORS } from "../shared/Sparkline";
import { kpiDelta } from "./kpi";
import styles from "./overview.module.css";

export interface FinanceKpiCardProps {
  label: string;
  icon: string;
  value: number;
  previous: number | null | undefined;
  sparkline: number[];
  tone: "income" | "expense" | "neutral";
  inverted?: boolean;
}

export default function FinanceKpiCard(props: FinanceKpiCardProps) {
  const delta = () => kpiDelta(props.value, props.previous, props.inverted);
  return (
    <div class={styles.kpiCard} data-testid="kpi-card">
      <div class={styles.kpiHeader}>
        <span>{props.icon}</span> <span>{props.label}</span>
      </div>
      <div class={styles.kpiValue} title={exactMoney(props.value)}>
        {compactAmount(props.value, "kpi")} ₽
      </div>
      <Show when={delta()} fallback={<div class={styles.kpiMuted}>нет данных за прошлый период</div>}>
        {(shown) => (
          <div classList={{ [styles.deltaRising]: shown().good, [styles.deltaFalling]: !shown().good }}>{shown().text}</div>
        )}
      </Show>
      <Sparkline points={props.sparkline ?? []} color={SPARK_COLORS[props.tone]} height={36} />
    </div>
  );
}
