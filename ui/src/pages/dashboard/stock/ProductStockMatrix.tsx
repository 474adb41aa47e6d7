// Where the expanded product lies: its cells of the snapshot by warehouse and size.
import { Show } from "solid-js";
import { formatCount } from "../../../shared/format";
import type { StockDistribution } from "./distribution";
import { useStockCells } from "./stockCells";
import { sizePivot } from "./sizePivot";
import StockSizeMatrix from "./StockSizeMatrix";
import styles from "../DashboardTabs.module.css";

export default function ProductStockMatrix(props: { nmId: number; name: string; report: StockDistribution | null }) {
  const read = useStockCells(() => ({ nmId: props.nmId }));
  const cells = () => read() ?? [];
  const pivot = () => sizePivot(cells(), (cell) => cell.office_name, (cell) => cell.office_name);
  const district = (office: string) => props.report?.per_warehouse.find((entry) => entry.office_name === office)?.federal_district ?? null;
  return (
    <section class={styles.card}>
      <Show
        when={cells().length > 0}
        fallback={<Show when={read()}>{<p class={styles.muted}>Нет детализации по складам/размерам для этого товара в снапшоте.</p>}</Show>}
      >
        <h4 class={styles.cardTitle}>
          Где лежит «{props.name}» — {formatCount(pivot().grandTotal)} шт
        </h4>
        <p class={styles.muted}>Распределение по складам и размерам. Насыщенность ячейки = доля размера на складе.</p>
        <StockSizeMatrix pivot={pivot()} rowHeader="Склад" subHeader="ФО" subValue={district} />
      </Show>
    </section>
  );
}
