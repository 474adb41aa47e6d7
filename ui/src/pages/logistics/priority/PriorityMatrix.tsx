// The twelve regions by the 20 most active warehouses: how often the marketplace chose each.
import { For, Show } from "solid-js";
import { formatHours } from "../format";
import styles from "../logistics.module.css";
import type { PriorityCell } from "../speed/speed";
import { matrixWarehouses, MATRIX_REGIONS, rateLevel } from "./health";
import { formatDecimal, formatPercent } from "../../../shared/format";
import { pluralRu } from "../../../shared/plural";

function tooltip(region: string, warehouse: string, cell: PriorityCell | undefined, isMain: boolean): string {
  if (!cell) return `${region} ↔ ${warehouse}: нет данных`;
  return [
    `${region} ↔ ${warehouse}`,
    `Доля выбора WB: ${formatPercent(cell.selection_rate * 100)}`,
    `Опросов: ${cell.samples}`,
    `Сборка: ${formatDecimal(cell.avg_time1_days, 1)} д`,
    `Доставка: ${formatHours(cell.avg_time2_hours)}`,
    ...(isMain ? ["★ главный склад этого региона"] : []),
  ].join("\n");
}

export default function PriorityMatrix(props: { cells: PriorityCell[] }) {
  const columns = () => matrixWarehouses(props.cells);
  const cellOf = (regionId: number, whId: number) => props.cells.find((cell) => cell.region_id === regionId && cell.wh_id === whId);
  const bestOf = (regionId: number) => Math.max(0, ...props.cells.filter((cell) => cell.region_id === regionId).map((cell) => cell.selection_rate));
  return (
    <div>
      <div class={styles.help}>
        <b>📖 Что показывает эта таблица</b>
        <p>Ячейка — % случаев, когда WB выбрал склад столбца для региона строки.</p>
        <p>
          <b>Как использовать:</b> ячейки в рамке — главный склад каждого региона. Главный склад без вашего стока означает трансферы, более
          медленную доставку и дорогую логистику — сравните с «Покрытие регионов».
        </p>
        <p>
          <b>Цвета:</b> зелёный ≥ 70 %, жёлтый 30–70 %, серый ниже 30 %, почти белый — нет данных.
        </p>
      </div>
      <Show
        when={props.cells.length > 0}
        fallback={
          <p class={styles.muted}>
            Матрица пуста — пока нет snapshots с top-choice строками. Нажмите «🔄 Обновить» сверху, чтобы запустить refresh данных через
            публичный WB endpoint.
          </p>
        }
      >
        <table class={styles.table} data-testid="priority-matrix">
          <thead>
            <tr>
              <th>Регион \ Склад</th>
              <For each={columns()}>
                {(column) => <th title={`Склад «${column.name}» · суммарная активность по всем регионам: ${formatDecimal(column.total, 2)}`}>{column.name}</th>}
              </For>
            </tr>
          </thead>
          <tbody>
            <For each={MATRIX_REGIONS}>
              {([regionId, label]) => (
                <tr>
                  <th>{label}</th>
                  <For each={columns()}>
                    {(column) => {
                      const cell = cellOf(regionId, column.wh_id);
                      const rate = cell?.selection_rate ?? 0;
                      const isMain = rate > 0 && rate === bestOf(regionId);
                      return (
                        <td
                          class={`${styles.matrixCell} ${styles[`level-${rateLevel(rate)}`]} ${isMain ? styles.mainCell : ""}`}
                          title={tooltip(label, cell?.office_name || String(column.wh_id), cell, isMain)}
                        >
                          {rate >= 0.1 ? Math.round(rate * 100) : ""}
                        </td>
                      );
                    }}
                  </For>
                </tr>
              )}
            </For>
          </tbody>
        </table>
        <p class={styles.muted}>
          Показаны топ-20 складов по суммарной активности (из {props.cells.length} {pluralRu(props.cells.length, "пары", "пар", "пар")} «регион × склад»). Hover по ячейке — детали (доля /
          опросов / время сборки и доставки).
        </p>
      </Show>
    </div>
  );
}
