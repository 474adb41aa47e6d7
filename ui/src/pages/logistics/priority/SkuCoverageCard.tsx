// One SKU in a district: demand against the stock there, how many days it lasts and what to do.
import { Show } from "solid-js";
import { formatQuantity } from "../format";
import styles from "../logistics.module.css";
import { ProductLink } from "../ProductLink";
import type { CoverageSummary } from "./health";

export interface SkuCoverageCardProps {
  nmId: number;
  productName: string | null;
  orders: number;
  maxOrders: number;
  fo: string;
  summary: CoverageSummary;
}

export default function SkuCoverageCard(props: SkuCoverageCardProps) {
  const s = () => props.summary;
  return (
    <div class={`${styles.coverageCard} ${styles[`band-${s().bandKind}`]}`} data-testid="sku-coverage" data-band={s().bandKind}>
      <div class={styles.row}>
        <span class={styles.bold} title={props.productName ?? ""}>
          {props.productName || "—"}
        </span>
        <ProductLink nmId={props.nmId} label={`SKU ${props.nmId}`} />
        <span class={styles.badge}>
          {s().badgeIcon} {s().badgeText}
        </span>
      </div>
      <div>
        Запас стока при темпе ~{s().rateText} шт/день: {s().daysText}
      </div>
      <div class={styles.meter}>
        <div class={styles.meterDone} style={{ width: `${s().gaugePct}%` }} />
      </div>
      <div class={`${styles.row} ${styles.muted}`}>
        <span>30</span>
        <span>60</span>
        <span>90+ дн</span>
      </div>
      <div class={styles.columns}>
        <div>
          <div>📊 Спрос · 30 дн</div>
          <div>
            <b>{formatQuantity(props.orders)}</b> заказов
          </div>
          <div class={styles.bar} style={{ width: `${(props.orders / Math.max(1, props.maxOrders)) * 100}%` }} />
        </div>
        <div>
          <div>📦 Сток в {props.fo}</div>
          <div>
            <b>{formatQuantity(s().unitsInFo)}</b> <span class={styles.muted}>всего {formatQuantity(s().total)}</span>
          </div>
          <div class={styles.bar} style={{ width: `${s().total === 0 ? 0 : (s().unitsInFo / s().total) * 100}%` }} />
        </div>
      </div>
      <div class={styles.info} data-rec={s().recKind}>
        <div class={styles.muted}>Рекомендация</div>
        <div class={styles.bold}>
          {s().recIcon} {s().recTitle}
        </div>
        <Show when={s().recDetail}>
          <div>{s().recDetail}</div>
        </Show>
      </div>
    </div>
  );
}
