// One figure of the stock tab: title, value with its unit, an optional help entry; with a
// previous value its delta, with a click handler a button.
import { Show } from "solid-js";
import { formatWithUnit } from "../../shared/format";
import { metricDelta } from "./kpi/delta";
import HelpPopover from "./kpi/HelpPopover";
import type { HelpEntry } from "./types";
import styles from "./DashboardTabs.module.css";

export interface StatCardProps {
  title: string;
  value: number;
  unit: string;
  colored?: boolean;
  help?: HelpEntry | null;
  previous?: { value: number; metricKey: string };
  secondary?: string;
  onClick?: () => void;
}

export default function StatCard(props: StatCardProps) {
  const text = () => formatWithUnit(props.value, props.unit);
  const tone = () => (props.colored ? (props.value >= 0 ? styles.rising : styles.falling) : undefined);
  const delta = () => (props.previous ? metricDelta(props.previous.metricKey, props.value, props.previous.value) : null);
  const activate = (event: KeyboardEvent) => {
    if (event.key !== "Enter" && event.key !== " ") return;
    event.preventDefault();
    props.onClick?.();
  };
  return (
    <div
      class={styles.card}
      role={props.onClick ? "button" : "group"}
      tabIndex={props.onClick ? 0 : undefined}
      aria-label={`${props.title}: ${text()}`}
      onClick={() => props.onClick?.()}
      onKeyDown={props.onClick ? activate : undefined}
    >
      <div class={styles.muted}>
        <Show when={props.help}>{(entry) => <HelpPopover entry={entry()} onCard />}</Show> {props.title}
      </div>
      <b class={tone()}>{text()}</b>
      <Show when={delta()}>
        {(shown) => <div class={shown().trend === "down" ? styles.falling : styles.rising}>{shown().text}</div>}
      </Show>
      <Show when={props.secondary}>
        <div class={styles.muted}>{props.secondary}</div>
      </Show>
    </div>
  );
}
