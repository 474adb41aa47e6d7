// The map «склад → регион»: warehouse districts by destination districts, coloured by overspend
// or orders. Tooltips are attributes, so district names never become markup.
import { For, Show } from "solid-js";
import styles from "../logistics.module.css";
import { axisOf, cellKey, cellLook, scalesOf, type HeatCell, type HeatmapMetric } from "./heatmap";

export interface RouteHeatmapProps {
  cells: Map<string, HeatCell>;
  metric: HeatmapMetric;
  onMetric: (metric: HeatmapMetric) => void;
  loading: boolean;
  onRoute: (warehouseFo: string, destinationFo: string, overspend: number | null) => void;
}

const background = (look: ReturnType<typeof cellLook>["background"]) =>
  look === "muted" ? "var(--color-surface-muted)" : `rgba(var(--color-${look.color}-rgb), ${look.alpha})`;

export default function RouteHeatmap(props: RouteHeatmapProps) {
  const axis = () => axisOf(props.cells);
  const scales = () => scalesOf(props.cells);
  const switchButton = (metric: HeatmapMetric, label: string) => (
    <button type="button" class={props.metric === metric ? styles.chipActive : styles.chip} onClick={() => props.onMetric(metric)}>
      {label}
    </button>
  );
  return (
    <section class={styles.section}>
      <div class={styles.row}>
        <h3>Карта «склад → регион»</h3>
        <span class={styles.switch}>
          {switchButton("rub", "₽ Перерасход")}
          {switchButton("orders", "Заказы")}
        </span>
      </div>
      <Show
        when={props.cells.size > 0}
        fallback={
          <p class={styles.muted}>
            {props.loading ? "Загрузка карты…" : "Нет данных о маршрутах склад → регион. Появится после синхронизации заказов с гео-данными."}
          </p>
        }
      >
        <table class={styles.table} data-testid="route-heatmap">
          <thead>
            <tr>
              <th>склад \ регион</th>
              <For each={axis()}>{(destination) => <th>{destination}</th>}</For>
            </tr>
          </thead>
          <tbody>
            <For each={axis()}>
              {(warehouse) => (
                <tr>
                  <th>{warehouse}</th>
                  <For each={axis()}>
                    {(destination) => {
                      const cell = () => props.cells.get(cellKey(warehouse, destination));
                      return (
                        <Show when={cell()} fallback={<td class={styles.emptyCell} />}>
                          {(present) => {
                            const look = () => cellLook(present(), warehouse, destination, props.metric, scales());
                            return (
                              <td
                                class={`${styles.heatCell} ${styles.clickable}`}
                                style={{ background: background(look().background) }}
                                title={look().tooltip}
                                onClick={() => props.onRoute(warehouse, destination, present().overspend)}
                              >
                                {look().text}
                                <Show when={props.metric === "rub" && present().isTransfer && present().overspend !== null}>
                                  <span class={styles.dot} />
                                </Show>
                              </td>
                            );
                          }}
                        </Show>
                      );
                    }}
                  </For>
                </tr>
              )}
            </For>
          </tbody>
        </table>
      </Show>
      <Show
        when={props.metric === "rub"}
        fallback={
          <>
            <p class={styles.muted}>
              <span class={styles.good}>■</span> локально (склад и регион — одна локаль) <span class={styles.bad}>■</span> трансфер (товар
              едет в другой округ)
            </p>
            <p class={styles.muted}>Сколько заказов едет по маршруту. Насыщенность — число заказов. Клик — разбивка до склада и области.</p>
          </>
        }
      >
        <p class={styles.muted}>
          <span class={styles.bad}>■</span> переплата (красный = выше идеала) <span class={styles.good}>■</span> экономия (зелёный = ниже
          идеала) <span class={styles.dot} /> точка — трансфер, можно сменить склад
        </p>
        <p class={styles.muted}>
          Цвет — знак (красный=переплата, зелёный=экономия), насыщенность — величина ₽. Точка отмечает трансферы — их чинят сменой склада.
          Локальная ячейка с большим ₽ — переплата из-за тарифа/объёма, не маршрута. <b>Клик</b> — разбивка.
        </p>
      </Show>
    </section>
  );
}
