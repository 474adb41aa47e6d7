// The warehouses of the speed report: assembly and delivery time, the marketplace's choice, stock
// and priority, sortable by every column.
import { createSignal, For } from "solid-js";
import { formatHours, formatQuantity } from "../format";
import styles from "../logistics.module.css";
import { nextSort, sortWarehouses, warehouseName, type SortDir, type SortKey, type WarehouseRow } from "./speed";
import { formatPercent } from "../../../shared/format";

const tone = (good: boolean, warn: boolean) => (good ? styles.good : warn ? styles.warn : styles.bad);

interface Column {
  key: SortKey;
  header: string;
  title: string;
}

const COLUMNS: Column[] = [
  { key: "office", header: "Склад", title: "Имя WB-склада. Кликни для сортировки А→Я / Я→А." },
  { key: "fo", header: "ФО", title: "Федеральный округ (через справочник складов). «—» если склад новый и не в seed v10." },
  {
    key: "time1",
    header: "Время сборки",
    title:
      "Стандартная оценка WB времени сборки на складе (всегда 1/2/3 дня — это не точный замер, а бакет). Стабильно по регионам — физический параметр склада.",
  },
  {
    key: "time2",
    header: "Время доставки",
    title:
      "Время доставки от склада до пункта выдачи. Зависит от удалённости региона — усредняем по всем регионам, куда WB маршрутизировал этот склад. Меньше = ближе к покупателям.",
  },
  {
    key: "topChoice",
    header: "Выбор WB",
    title:
      "В каком % случаев WB сам выбирает этот склад как лучший для региона. Высокий % = WB активно использует склад для маршрутизации твоих товаров.",
  },
  { key: "qty", header: "Остаток", title: "Суммарный остаток твоих товаров на этом складе (по всем SKU)." },
  {
    key: "priority",
    header: "Приоритет",
    title:
      "Сводный приоритет 1-10: 60% скорость сборки + 40% выбор WB. Раньше учитывался остаток, но он мусорный (суммирует по dest×SKU) — убран в Phase 4 (bug 5.2).",
  },
];

export default function WarehouseSpeedTable(props: { rows: WarehouseRow[]; onSelect: (row: WarehouseRow) => void }) {
  const [sort, setSort] = createSignal<{ key: SortKey; dir: SortDir }>({ key: "priority", dir: "desc" });
  const mark = (key: SortKey) => (sort().key === key ? (sort().dir === "asc" ? " ▲" : " ▼") : "");
  return (
    <>
      <table class={styles.table} data-testid="speed-table">
        <thead>
          <tr>
            <For each={COLUMNS}>
              {(column) => (
                <th class={styles.clickable} title={column.title} onClick={() => setSort(nextSort(sort(), column.key))}>
                  {column.header}
                  {mark(column.key)}
                </th>
              )}
            </For>
          </tr>
        </thead>
        <tbody>
          <For each={sortWarehouses(props.rows, sort().key, sort().dir)}>
            {(row) => (
              <tr class={styles.clickable} title="Клик — детализация по регионам" onClick={() => props.onSelect(row)}>
                <td>{row.is_unknown ? <span class={styles.muted}>Неизвестный #{row.wh_id}</span> : warehouseName(row)}</td>
                <td class={styles.muted}>{row.federal_district ?? "—"}</td>
                <td class={tone(row.avg_time1_days <= 1.5, row.avg_time1_days < 2.5)} title="Стандартная оценка WB (бакет 1/2/3 дня), не точный замер">
                  {Math.max(1, Math.round(row.avg_time1_days))} д
                </td>
                <td class={tone(row.avg_time2_hours <= 24, row.avg_time2_hours <= 72)}>{formatHours(row.avg_time2_hours)}</td>
                <td class={row.top_choice_rate >= 0.8 ? styles.good : row.top_choice_rate >= 0.5 ? styles.warn : styles.muted}>
                  {formatPercent(row.top_choice_rate * 100)}
                </td>
                <td>{formatQuantity(row.total_qty)}</td>
                <td class={tone(row.recommended_priority >= 8, row.recommended_priority >= 5)}>{row.recommended_priority} / 10</td>
              </tr>
            )}
          </For>
        </tbody>
      </table>
      <p class={styles.muted}>
        <b>Как читать:</b> сортировка по «Приоритет» (по умолчанию) ставит первыми склады, через которые WB чаще всего маршрутизирует ваши
        товары. Время сборки характеризует сам склад, время доставки зависит от удалённости регионов. Высокий «Выбор WB» при остатке больше 0
        значит, что склад работает на вас. Клик по строке — детализация по регионам.
      </p>
    </>
  );
}
