// One warehouse of the speed report by region: how often the marketplace chose it and how fast.
import { For, onCleanup, Show } from "solid-js";
import { Dialog } from "../Dialog";
import { formatHours } from "../format";
import styles from "../logistics.module.css";
import type { PriorityCell, WarehouseRow } from "./speed";
import { formatPercent } from "../../../shared/format";

const pct = (rate: number) => formatPercent(rate * 100);

export default function WarehouseDetailModal(props: { warehouse: WarehouseRow; cells: PriorityCell[]; onClose: () => void }) {
  const w = () => props.warehouse;
  const onKey = (event: KeyboardEvent) => event.key === "Escape" && props.onClose();
  document.addEventListener("keydown", onKey);
  onCleanup(() => document.removeEventListener("keydown", onKey));
  const cells = () => props.cells.filter((cell) => cell.wh_id === w().wh_id).sort((a, b) => b.selection_rate - a.selection_rate);
  const served = () => cells().filter((cell) => cell.selection_rate >= 0.5).slice(0, 3);
  return (
    <Dialog title={w().display_name || w().office_name || `Склад #${w().wh_id}`} footerClose closeTitle="Закрыть (Esc)" onClose={props.onClose}>
      <p class={styles.muted}>
        wh_id: {w().wh_id}
        <Show when={w().federal_district}>
          {" · ФО: "}
          <b>{w().federal_district}</b>
        </Show>
        <Show when={w().is_unknown}> · ⚠️ unknown в seed</Show>
      </p>
      <div class={styles.row}>
        <span class={styles.badge}>Время сборки {formatHours(w().avg_time1_days * 24)}</span>
        <span class={styles.badge}>Время доставки {formatHours(w().avg_time2_hours)}</span>
        <span class={styles.badge}>Приоритет {w().recommended_priority} / 10</span>
        <span class={styles.badge}>Остаток {w().total_qty}</span>
      </div>
      <Show when={cells().length > 0} fallback={<p>Нет samples — этот склад ещё не появился ни в одном dest.</p>}>
        <Show when={served().length > 0}>
          <p>
            <b>Склад обслуживает:</b> {served().map((cell) => `${cell.region_name} (${pct(cell.selection_rate)})`).join(", ")}
          </p>
        </Show>
        <table class={styles.table}>
          <thead>
            <tr>
              <th>Регион</th>
              <th title="В каком % случаев WB сам выбирает этот склад для региона">Выбор WB</th>
              <th title="Время сборки заказа на этом складе для этого региона">Время сборки</th>
              <th title="Время доставки от этого склада до пунктов выдачи в регионе">Время доставки</th>
              <th title="Сколько запросов было сделано WB для (товар × регион) пар">Запросов</th>
            </tr>
          </thead>
          <tbody>
            <For each={cells()}>
              {(cell) => (
                <tr>
                  <td>{cell.region_name}</td>
                  <td>
                    <div class={styles.bar} style={{ width: `${Math.min(100, cell.selection_rate * 100)}%` }} />
                    {pct(cell.selection_rate)}
                  </td>
                  <td>{cell.avg_time1_days > 0 ? formatHours(cell.avg_time1_days * 24) : "—"}</td>
                  <td>{cell.avg_time2_hours > 0 ? formatHours(cell.avg_time2_hours) : "—"}</td>
                  <td class={styles.muted}>{cell.samples}</td>
                </tr>
              )}
            </For>
          </tbody>
        </table>
        <p class={styles.muted}>
          «Выбор WB» — частота когда маркетплейс выбирает этот склад для региона. Время сборки/доставки усреднено только по случаям где склад
          был выбран лучшим («—» = склад ни разу не был лучшим для региона).
        </p>
      </Show>
    </Dialog>
  );
}
