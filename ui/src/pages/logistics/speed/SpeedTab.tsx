// The tab "⚡ Скорость складов": three sub-views over one speed report. Each switch builds a new
// view, so the report reloads and the event subscriptions are renewed.
import { For, Match, Switch } from "solid-js";
import styles from "../logistics.module.css";
import WarehouseSpeedView from "./WarehouseSpeedView";

export type SpeedSubTab = "table" | "priority" | "coverage";

const SUB_TABS: [SpeedSubTab, string, string][] = [
  ["table", "Скорость по складам", "Скорость по складам — сборка + доставка + приоритет"],
  ["priority", "Карта приоритетов", "Карта приоритетов — где WB выбирает склады для каждого региона"],
  ["coverage", "Покрытие регионов", "Все 12 регионов: лучший склад, скорость, локальный vs трансфер"],
];

export default function SpeedTab(props: { subTab: SpeedSubTab; onSubTab: (tab: SpeedSubTab) => void }) {
  return (
    <div>
      <div class={styles.chips}>
        <For each={SUB_TABS}>
          {([tab, label, title]) => (
            <button type="button" class={props.subTab === tab ? styles.chipActive : styles.chip} title={title} onClick={() => props.onSubTab(tab)}>
              {label}
            </button>
          )}
        </For>
      </div>
      <Switch>
        <Match when={props.subTab === "table"}>
          <WarehouseSpeedView forceSubTab="table" />
        </Match>
        <Match when={props.subTab === "priority"}>
          <WarehouseSpeedView forceSubTab="heatmap" />
        </Match>
        <Match when={props.subTab === "coverage"}>
          <WarehouseSpeedView forceSubTab="gaps" />
        </Match>
      </Switch>
    </div>
  );
}
