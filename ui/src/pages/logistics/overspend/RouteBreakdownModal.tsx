// One route of the heat map in detail: orders by source warehouse and what to do about a transfer.
import { createResource, For, Show } from "solid-js";
import { get_route_breakdown, list_wb_warehouses } from "../../../api/commands";
import controls from "../../../shared/controls.module.css";
import { Dialog } from "../Dialog";
import { formatQuantity, formatRubSigned } from "../format";
import styles from "../logistics.module.css";
import type { Warehouse } from "../types";
import { formatPercent } from "../../../shared/format";
import { countRu, pluralRu } from "../../../shared/plural";

export interface RouteBreakdown {
  total_orders: number;
  period_from: string;
  period_to: string;
  is_local: boolean;
  warehouses: { warehouse: string; orders: number; share_pct: number }[];
}

export interface RouteBreakdownModalProps {
  warehouseFo: string;
  destinationFo: string;
  periodDays: number;
  overspend: number | null;
  onClose: () => void;
  onOpenSimulator: () => void;
}

const CHIPS = 4;

export default function RouteBreakdownModal(props: RouteBreakdownModalProps) {
  const [breakdown] = createResource(async () => {
    try {
      return await get_route_breakdown<RouteBreakdown>(props.warehouseFo, props.destinationFo, props.periodDays);
    } catch (failure) {
      console.error("[Logistics] modal route breakdown failed:", failure);
      return null;
    }
  });
  const [catalogue] = createResource(() => list_wb_warehouses<Warehouse[]>().catch(() => [] as Warehouse[]));
  const transfer = () => {
    const loaded = breakdown();
    return loaded ? !loaded.is_local : props.warehouseFo !== props.destinationFo;
  };
  const offered = () => (catalogue() ?? []).filter((row) => row.federal_district === props.destinationFo);
  const overspend = () => props.overspend;

  return (
    <Dialog
      title={
        <>
          {props.warehouseFo} → {props.destinationFo}
          <span class={transfer() ? styles.badgeBad : styles.badgeGood}>{transfer() ? "трансфер" : "локально"}</span>
          <Show when={breakdown()}>
            {(loaded) => (
              <>
                <span class={styles.badge}>{countRu(loaded().total_orders, "заказ", "заказа", "заказов")}</span>
                <span class={styles.badge}>
                  {loaded().period_from} — {loaded().period_to}
                </span>
              </>
            )}
          </Show>
          <Show when={overspend() !== null}>
            <span class={overspend()! > 0 ? styles.badgeBad : styles.badgeGood}>
              {overspend()! > 0 ? `+${formatRubSigned(overspend()!)}` : formatRubSigned(overspend()!)}
            </span>
          </Show>
        </>
      }
      closeTitle="Закрыть"
      onClose={props.onClose}
    >
      <Show when={!breakdown.loading} fallback={<p>Загружаю разбивку по складам…</p>}>
        <Show
          when={(breakdown()?.total_orders ?? 0) > 0}
          fallback={
            <p>
              За {props.periodDays} дн нет заказов для этого маршрута. orders_geo ограничен ~8 днями — возможно, период слишком короткий.
            </p>
          }
        >
          <Show when={transfer()} fallback={<LocalAdvice {...props} />}>
            <TransferAdvice {...props} totalOrders={breakdown()!.total_orders} offered={offered()} />
          </Show>
          <h4>📦 Источник стока (склады {props.warehouseFo})</h4>
          <table class={styles.table}>
            <thead>
              <tr>
                <th>Склад</th>
                <th>Заказов</th>
                <th>Доля</th>
              </tr>
            </thead>
            <tbody>
              <For each={breakdown()!.warehouses.slice(0, 10)}>
                {(row) => (
                  <tr>
                    <td>{row.warehouse}</td>
                    <td>{formatQuantity(row.orders)}</td>
                    <td>{formatPercent(row.share_pct)}</td>
                  </tr>
                )}
              </For>
            </tbody>
          </table>
          <p class={styles.muted}>
            Получатели — весь {props.destinationFo}. Гео доступно до уровня ФО (orders_geo не отдаёт область точнее), поэтому отдельную таблицу
            областей не показываем — она дублировала бы {props.destinationFo}.
          </p>
        </Show>
      </Show>
    </Dialog>
  );
}

function TransferAdvice(props: RouteBreakdownModalProps & { totalOrders: number; offered: Warehouse[] }) {
  const more = () => props.offered.length - CHIPS;
  return (
    <div>
      <p>
        🚚 Трансфер: {countRu(props.totalOrders, "заказ", "заказа", "заказов")} {pluralRu(props.totalOrders, "едет", "едут", "едут")} из {props.warehouseFo} в {props.destinationFo}
      </p>
      <Show when={props.overspend !== null}>
        <p>
          Переплата за период: {formatRubSigned(props.overspend!)} · ≈ {formatRubSigned(props.overspend! / props.totalOrders)}/заказ. Товар
          физически едет в другой округ → дороже и медленнее.
        </p>
      </Show>
      <h4>✅ Как убрать трансфер</h4>
      <p>
        Положи сток на склад в {props.destinationFo} — тогда {pluralRu(props.totalOrders, "этот", "эти", "эти")} {countRu(props.totalOrders, "заказ", "заказа", "заказов")} {pluralRu(props.totalOrders, "будет", "будут", "будут")} обслуживаться локально.
        <Show when={props.offered.length > 0} fallback={<> Склады {props.destinationFo} есть в каталоге WB — выбери при создании поставки.</>}>
          {` Доступные склады ${props.destinationFo}:`}
        </Show>
      </p>
      <Show when={props.offered.length > 0}>
        <div class={styles.chips} data-testid="warehouse-chips">
          <For each={props.offered.slice(0, CHIPS)}>{(row) => <span class={styles.badge}>{row.office_name}</span>}</For>
          <Show when={more() > 0}>
            <span class={styles.badge}>
              +{countRu(more(), "склад", "склада", "складов")} {props.destinationFo}
            </span>
          </Show>
        </div>
      </Show>
      <button type="button" class={controls.primaryButton} onClick={() => props.onOpenSimulator()}>
        🧮 Прикинуть экономию в Симуляторе
      </button>
    </div>
  );
}

function LocalAdvice(props: RouteBreakdownModalProps) {
  return (
    <div>
      <p>✅ Локальный маршрут — товар едет внутри {props.destinationFo}</p>
      <Show when={props.overspend !== null}>
        <p>
          Перерасход {formatRubSigned(props.overspend!)} здесь не из-за маршрута — он уже локальный. Причина — тариф склада или объём. Сменой
          склада это не убрать.
        </p>
      </Show>
      <p>
        Чтобы снизить — проверь тариф складов отгрузки (хранение/логистика) или перераспредели объём на более дешёвый склад внутри{" "}
        {props.destinationFo}.
      </p>
    </div>
  );
}
