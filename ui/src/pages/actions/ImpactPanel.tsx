// The 7 days before and after a completed action, side by side for the key metrics.
import { createResource, For, Show } from "solid-js";
import { get_metric_totals } from "../../api/commands";
import { chartEventTypeLabel, type ChartEvent } from "../../shared/chartEventTypes";
import { localDate } from "../../shared/dates";
import { afterWindowPassed, IMPACT_METRICS, impactChange, impactPeriods, impactRows, impactValue, monthDay, type Period } from "./impact";
import styles from "./ActionsPage.module.css";

async function loadImpact(event: ChartEvent) {
  const { before, after } = impactPeriods(event);
  const metrics = IMPACT_METRICS.map((metric) => metric.key);
  const load = (period: Period) => get_metric_totals<Record<string, number>>(period.from, period.to, event.sku_ids, metrics);
  try {
    // Days that have not come yet are not asked for: they would read as a fall to zero.
    const passed = afterWindowPassed(event, localDate());
    const [beforeTotals, afterTotals] = await Promise.all([load(before), passed ? load(after) : null]);
    return impactRows(beforeTotals, afterTotals);
  } catch {
    return [];
  }
}

const span = (period: Period) => `${monthDay(period.from)} — ${monthDay(period.to)}`;

export default function ImpactPanel(props: { event: ChartEvent; onClose: () => void }) {
  const [rows] = createResource(() => props.event, loadImpact);
  const periods = () => impactPeriods(props.event);
  return (
    <section class={styles.impact}>
      <header class={styles.impactHeader}>
        <span>
          Влияние: {chartEventTypeLabel(props.event.event_type)} ({props.event.executed_date ?? props.event.date})
          {props.event.description ? ` — ${props.event.description}` : ""}
        </span>
        <button type="button" class={styles.iconButton} onClick={() => props.onClose()}>
          ×
        </button>
      </header>
      <Show when={!rows.loading} fallback={<p class={styles.muted}>Загрузка...</p>}>
        <p class={styles.impactPeriods}>
          {`7 дней до (${span(periods().before)}) \u00a0vs\u00a0 7 дней после (${span(periods().after)})`}
          {props.event.sku_ids.length > 0 ? ` | SKU: ${props.event.sku_ids.join(", ")}` : " | Все товары"}
        </p>
        <Show when={!afterWindowPassed(props.event, localDate())}>
          <p class={styles.muted}>{`Нет данных «после»: 7 дней после действия закончатся ${monthDay(periods().after.to)}.`}</p>
        </Show>
        <Show when={(rows() ?? []).length > 0} fallback={<p class={styles.muted}>Нет данных для анализа</p>}>
          <table class={styles.table}>
            <thead>
              <tr>
                <th>Метрика</th>
                <th>До</th>
                <th>После</th>
                <th>Изменение</th>
              </tr>
            </thead>
            <tbody>
              <For each={rows()}>
                {(row) => {
                  const change = impactChange(row.before, row.after);
                  return (
                    <tr>
                      <td>{row.label}</td>
                      <td>{impactValue(row.key, row.before)}</td>
                      <td>{impactValue(row.key, row.after)}</td>
                      <td style={{ color: change.colour ?? "var(--color-text-secondary)" }}>{change.text}</td>
                    </tr>
                  );
                }}
              </For>
            </tbody>
          </table>
        </Show>
      </Show>
    </section>
  );
}
