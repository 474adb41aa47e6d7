// Demand against stock per SKU inside one federal district; regions that are no district
// (Москва, МО, Иркутск, ЕАЭС) cannot be broken down and load nothing.
import { createResource, For, Show } from "solid-js";
import { get_demand_per_sku_in_fo, get_stock_per_sku_in_fo } from "../../../api/commands";
import { Dialog } from "../Dialog";
import { formatQuantity } from "../format";
import { listOrEmpty } from "../loaders";
import styles from "../logistics.module.css";
import { coverageSummary, districtOfRegion, type RegionRow, type StockInFo } from "./health";
import SkuCoverageCard from "./SkuCoverageCard";
import { pluralRu } from "../../../shared/plural";

const ordersText = (count: number) => `${formatQuantity(count)} ${pluralRu(count, "заказ", "заказа", "заказов")}`;

interface DemandRow {
  nm_id: number;
  product_name: string | null;
  orders: number;
}


export default function DistrictDetailModal(props: { region: RegionRow; onClose: () => void }) {
  const fo = districtOfRegion(props.region.region_id);
  const [cards] = createResource(
    () => fo ?? undefined,
    async (district) => {
      const [demand, stock] = await Promise.all([
        listOrEmpty("[Logistics]", () => get_demand_per_sku_in_fo<DemandRow[]>(district, null)),
        listOrEmpty("[Logistics]", () => get_stock_per_sku_in_fo<StockInFo[]>(district)),
      ]);
      const byNm = new Map(stock.map((row) => [row.nm_id, row]));
      return demand
        .filter((row) => row.orders > 0)
        .sort((a, b) => b.orders - a.orders)
        .map((row) => ({ ...row, summary: coverageSummary(row.orders, byNm.get(row.nm_id) ?? null, district) }));
    },
  );
  const rows = () => cards() ?? [];
  const maxOrders = () => Math.max(1, ...rows().map((row) => row.orders));
  const units = () => rows().reduce((sum, row) => sum + row.summary.unitsInFo, 0);
  return (
    <Dialog
      title={
        <>
          📍 {props.region.label} — детализация спроса и стока
          <Show when={rows().length > 0}>
            <span class={styles.badge}>{rows().length} SKU</span>
            <span class={styles.badge}>{ordersText(rows().reduce((sum, row) => sum + row.orders, 0))}</span>
            <Show when={units() > 0}>
              <span class={styles.badge}>сток {formatQuantity(units())} шт</span>
            </Show>
          </Show>
        </>
      }
      closeTitle="Закрыть"
      onClose={props.onClose}
    >
      <Show
        when={fo}
        fallback={
          <p class={styles.warningBox}>
            ⚠️ Детализация недоступна для региона «{props.region.label}» — orders_geo агрегирует заказы только на уровне ФО.
          </p>
        }
      >
        <Show when={!cards.loading} fallback={<p>Загружаю спрос и остатки по SKU…</p>}>
          <Show
            when={rows().length > 0}
            fallback={
              <p class={styles.muted}>
                За 30 дней нет SKU с заказами в этом ФО. Попробуйте более широкий регион или подождите накопления данных в orders_geo.
              </p>
            }
          >
            <div class={styles.columns}>
              <b>📊 Спрос (заказы за 30 дн)</b>
              <b>📦 Сток в ФО (текущий)</b>
            </div>
            <div class={styles.cards}>
              <For each={rows()}>
                {(row) => (
                  <SkuCoverageCard
                    nmId={row.nm_id}
                    productName={row.product_name}
                    orders={row.orders}
                    maxOrders={maxOrders()}
                    fo={fo!}
                    summary={row.summary}
                  />
                )}
              </For>
            </div>
            <p class={styles.muted}>
              ℹ️ Источник: <code>orders_geo</code> (30 дн) + <code>stocks_sizes_offices</code> latest snapshot. Шкалы demand и stock
              независимы. Days_left = stock_in_fo / (orders/30) — сколько дней хватит при текущем темпе.
            </p>
          </Show>
        </Show>
      </Show>
    </Dialog>
  );
}
