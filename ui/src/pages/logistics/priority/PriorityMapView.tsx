// «Карта приоритетов»: the regions by demand with the warehouse the marketplace chooses, a health
// badge and the stock there; the full matrix folded below; a row opens the district detail.
import { createResource, createSignal, For, Show } from "solid-js";
import { get_office_stocks_total, get_region_demand, get_region_stock_health } from "../../../api/commands";
import { formatQuantity } from "../format";
import { listOrEmpty } from "../loaders";
import styles from "../logistics.module.css";
import type { PriorityCell } from "../speed/speed";
import DistrictDetailModal from "./DistrictDetailModal";
import { regionRows, stockChip, type OfficeStock, type RegionDemand, type RegionHealth, type RegionRow } from "./health";
import PriorityMatrix from "./PriorityMatrix";


const BADGE: Record<RegionRow["healthKind"], string> = {
  risk: styles.badgeBad,
  stock_empty: styles.badgeBad,
  stable: styles.badgeGood,
  spread: styles.badgeWarn,
  stock_partial: styles.badgeWarn,
  empty: styles.badge,
};

const cellText = (cell: PriorityCell) => `${cell.office_name || `#${cell.wh_id}`} ${Math.round(cell.selection_rate * 100)}%`;

export default function PriorityMapView(props: { cells: PriorityCell[] }) {
  const [data] = createResource(async () => {
    const [demand, stocks, health] = await Promise.all([
      listOrEmpty("[WBSpeedV2]", () => get_region_demand<RegionDemand[]>(null)),
      listOrEmpty("[WBSpeedV2]", () => get_office_stocks_total<OfficeStock[]>()),
      listOrEmpty("[WBSpeedV2]", () => get_region_stock_health<RegionHealth[]>(null)),
    ]);
    return { demand, stocks, health };
  });
  const [detail, setDetail] = createSignal<RegionRow | null>(null);
  const rows = () => {
    const loaded = data();
    return loaded ? regionRows(loaded.demand, props.cells, loaded.stocks, loaded.health) : [];
  };
  const maxOrders = () => Math.max(1, ...rows().map((row) => row.orders));
  return (
    <div>
      <Show when={data() && data()!.stocks.length === 0}>
        <p class={styles.info}>
          ℹ️ Остатки по складам неизвестны — chip-остаток показывает «—». Чтобы увидеть значения, перейдите во вкладку «📦 План поставки» →
          «🔄 Обновить остатки по складам». Это разовая синхронизация WB API (~20с на каждый SKU из-за rate-limit).
        </p>
      </Show>
      <div class={styles.help}>
        <b>📖 Что показывает</b>
        <p>
          Заказы по регионам, главный склад WB для каждого региона и хватает ли там стока. Отсортировано по спросу; красные строки — топ-5
          рискованных регионов.
        </p>
        <p>
          <b>Health badges:</b> 🔒 один склад · ✅ стабильно · ⚠️ распылено · 🚫 нет данных · 🚨 нет стока в ФО · ⚠️ N/M без стока. После синка
          остатков бейдж учитывает сток; полная матрица 12 × N свёрнута ниже.
        </p>
      </div>
      <table class={styles.table} data-testid="priority-regions">
        <thead>
          <tr>
            <th>Регион</th>
            <th>Спрос (30 дн)</th>
            <th>Покрытие</th>
            <th>Главный склад</th>
            <th>Альтернативы</th>
          </tr>
        </thead>
        <tbody>
          <For each={rows()}>
            {(row) => (
              <tr
                classList={{ [styles.critical]: row.critical, [styles.clickable]: row.orders > 0 }}
                data-critical={row.critical ? "yes" : "no"}
                title={
                  row.orders > 0
                    ? "Открыть детализацию ФО — спрос vs сток по SKU"
                    : "Детализация недоступна: нет данных по этому региону в orders_geo (Москва/МО/Иркутск учтены в своих ФО, ЕАЭС не покрывается)"
                }
                onClick={() => row.orders > 0 && setDetail(row)}
              >
                <td>{row.label}</td>
                <td>
                  {row.orders > 0 ? formatQuantity(row.orders) : "—"}
                  <Show when={row.orders > 0}>
                    <div class={styles.bar} style={{ width: `${(row.orders / maxOrders()) * 100}%` }} />
                  </Show>
                </td>
                <td>
                  <span class={BADGE[row.healthKind]}>{row.healthLabel}</span>
                </td>
                <td>
                  <Show when={row.main} fallback="—">
                    {(main) => (
                      <>
                        {cellText(main())}{" "}
                        <span class={styles.badge} title={stockChip(row.mainStockKind, row.mainStock).title}>
                          {stockChip(row.mainStockKind, row.mainStock).text}
                        </span>
                      </>
                    )}
                  </Show>
                </td>
                <td>{row.alts.length > 0 ? row.alts.map(cellText).join(", ") : "—"}</td>
              </tr>
            )}
          </For>
        </tbody>
      </table>
      <details class={styles.section}>
        <summary>📊 Показать полную матрицу 12 × 20 складов</summary>
        <PriorityMatrix cells={props.cells} />
      </details>
      <Show when={detail()}>{(region) => <DistrictDetailModal region={region()} onClose={() => setDetail(null)} />}</Show>
    </div>
  );
}
