// How many deliveries the overspend could be attributed to a route, and the recompute of
// orders_geo from the raw store for the rest.
import { Show } from "solid-js";
import controls from "../../../shared/controls.module.css";
import { pluralRu } from "../../../shared/plural";
import { formatQuantity } from "../format";
import styles from "../logistics.module.css";
import type { MoneyReport } from "../types";
import { attributionParts } from "./recompute";

export interface AttributionBannerProps {
  report: MoneyReport;
  recomputing: boolean;
  message: string | null;
  onRecompute: () => void;
}

export default function AttributionBanner(props: AttributionBannerProps) {
  const parts = () => attributionParts(props.report.deliveries_total, props.report.deliveries_classified, props.report.deliveries_unknown_route);
  return (
    <div class={styles.info} data-testid="attribution">
      <div>
        Атрибутировано {formatQuantity(props.report.deliveries_classified)} из {formatQuantity(props.report.deliveries_total)} {pluralRu(props.report.deliveries_total, "доставки", "доставок", "доставок")}
      </div>
      <div class={styles.meter}>
        <div class={styles.meterDone} data-testid="meter-done" style={{ width: `${parts().done}%` }} />
        <div class={styles.meterPending} data-testid="meter-pending" style={{ width: `${parts().pending}%` }} />
      </div>
      <Show when={props.report.deliveries_unknown_route > 0}>
        <button
          type="button"
          class={controls.button}
          disabled={props.recomputing}
          title="Пересчитать orders_geo из накопленных blobs wb_orders в raw cache (~1-2с). Если данных за нужный период в blobs нет — поможет только расширенный sync orders."
          onClick={() => props.onRecompute()}
        >
          {props.recomputing ? "Пересчёт…" : "🔄 Пересчитать orders_geo"}
        </button>
        <p>
          Остальные {props.report.deliveries_unknown_route} — заказы за более старые периоды: WB API <code>/api/v1/supplier/orders</code>{" "}
          отдаёт гео-привязку только за ~последние 2 дня каждого sync. <b>Это ожидаемо</b> и со временем дозаполнится регулярными sync'ами.
          Расчёт построен по {props.report.deliveries_classified}{" "}
          {pluralRu(props.report.deliveries_classified, "атрибутированной доставке", "атрибутированным доставкам", "атрибутированным доставкам")} — он точный, но покрывает не весь объём.
          <Show when={props.report.baseline_source.kind === "zonal_fallback"}>
            {" "}⚠️ Базовая стоимость локальной доставки — <b>оценка</b> (зональная константа: мало локальных доставок в кабинете).
          </Show>
        </p>
      </Show>
      <Show when={props.message}>
        <p>{props.message}</p>
      </Show>
    </div>
  );
}
