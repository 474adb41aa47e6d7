// The report by warehouse: its units and share, and under a clicked warehouse what lies there by
// product and size.
import { createSignal, For, Show } from "solid-js";
import { formatCount, formatPercent } from "../../../shared/format";
import { pluralRu } from "../../../shared/plural";
import type { StockDistribution } from "./distribution";
import { sizePivot } from "./sizePivot";
import { useStockCells } from "./stockCells";
import StockSizeMatrix from "./StockSizeMatrix";
import styles from "../DashboardTabs.module.css";

export default function WarehouseStockTable(props: { report: StockDistribution }) {
  const [open, setOpen] = createSignal<string | null>(null);
  const largest = () => Math.max(1, ...props.report.per_warehouse.map((entry) => entry.stock_units));
  return (
    <Show
      when={props.report.per_warehouse?.length > 0}
      fallback={<p class={styles.muted}>Нет данных об остатках по складам. Синхронизируйте детализацию (Логистика → «🔄 Обновить остатки по складам»).</p>}
    >
      <p class={styles.muted}>
        Остаток{props.report.as_of_date ? ` на ${props.report.as_of_date}` : ""} · всего {formatCount(props.report.total_stock)} шт по{" "}
        {props.report.warehouses_with_stock} {pluralRu(props.report.warehouses_with_stock, "складу", "складам", "складам")}. Клик по складу — какие артикулы и размеры на нём лежат.
      </p>
      <table class={styles.table}>
        <thead>
          <tr>
            <th />
            <th>Склад</th>
            <th>ФО</th>
            <th>Остаток (шт)</th>
            <th>Доля</th>
          </tr>
        </thead>
        <tbody>
          <For each={props.report.per_warehouse}>
            {(entry) => (
              <>
                <tr class={open() === entry.office_name ? styles.selected : undefined} onClick={() => setOpen(open() === entry.office_name ? null : entry.office_name)}>
                  <td>{open() === entry.office_name ? "▼" : "▶"}</td>
                  <td class={styles.textCell}>{entry.office_name}</td>
                  <td>{entry.federal_district || "—"}</td>
                  <td>{formatCount(entry.stock_units)}</td>
                  <td>
                    <span style={{ display: "inline-block", width: "90px", background: "var(--color-surface-muted)" }}>
                      <span style={{ display: "block", height: "6px", width: `${(entry.stock_units / largest()) * 100}%`, background: "var(--color-primary)" }} />
                    </span>{" "}
                    {formatPercent(entry.share_of_total_pct)}
                  </td>
                </tr>
                <Show when={open() === entry.office_name}>
                  <tr>
                    <td colSpan={5}>
                      <p>
                        Что лежит на складе «{entry.office_name}» — {formatCount(entry.stock_units)} шт (по артикулам и размерам)
                      </p>
                      <WarehouseCells office={entry.office_name} />
                    </td>
                  </tr>
                </Show>
              </>
            )}
          </For>
        </tbody>
      </table>
    </Show>
  );
}

/** What lies on one warehouse by product and size, read as it opens. */
function WarehouseCells(props: { office: string }) {
  const cells = useStockCells(() => ({ officeName: props.office }));
  const pivot = () => sizePivot(cells() ?? [], (cell) => String(cell.nm_id), (cell) => cell.product_name || String(cell.nm_id));
  return <StockSizeMatrix pivot={pivot()} rowHeader="Артикул" subHeader="SKU" subValue={(key) => key} />;
}
