// "Воронка продаж": the selected period's funnel against the preceding one, each step split into
// organic and advertising where the campaigns brought some of it.
import { createMemo, For, Show } from "solid-js";
import { formatPercent } from "../../../shared/format";
import { funnelOf, type FunnelTotals } from "../aggregate";
import { useDashboard } from "../context";
import { adFunnelTotals, adSplit, funnelDelta, organicPart, type FunnelSteps } from "./funnelSplit";
import styles from "./Daily.module.css";

const STEPS: { key: keyof FunnelSteps; label: string }[] = [
  { key: "views", label: "Переходы в карточку" },
  { key: "cart", label: "В корзину" },
  { key: "orders", label: "Заказано" },
  { key: "buyouts", label: "Выкуплено" },
];
const CONVERSIONS: (keyof FunnelTotals)[] = ["viewToCart", "cartToOrder", "orderToBuyout"];

function Delta(props: { current: number; previous: number | null | undefined }) {
  const delta = () => funnelDelta(props.current, props.previous);
  return (
    <Show when={delta()}>
      {(shown) => <span class={shown().rising ? styles.up : styles.down}>{shown().text}</span>}
    </Show>
  );
}

export default function SalesFunnel() {
  const { state } = useDashboard();
  const current = state.periodFunnel;
  const previous = createMemo(() => {
    const funnel = state.comparison()?.funnel;
    return funnel ? funnelOf(funnel) : null;
  });
  const ad = createMemo(() => adSplit(current(), adFunnelTotals(state.campaignsSelected(), state.skuId(), state.campaignId())));
  const previousAd = createMemo(() => {
    const before = previous();
    return before ? adSplit(before, adFunnelTotals(state.campaignsPreceding(), state.skuId(), state.campaignId())) : null;
  });
  const anyStep = () => STEPS.some((step) => current()[step.key] > 0);

  return (
    <section class={styles.card} aria-label="Воронка продаж">
      <div class={styles.cardHead}>
        <h3 class={styles.cardTitle}>Воронка продаж</h3>
        <Show when={anyStep() && current().total > 0}>
          <span class={styles.muted} title="Процент покупателей, прошедших полный путь от перехода в карточку до выкупа">
            Общая конверсия: {formatPercent(current().total)}
          </span>
        </Show>
        <Show when={anyStep() && !previous()}>
          <span class={styles.muted}>нет данных для сравнения</span>
        </Show>
      </div>
      <Show when={anyStep()} fallback={<p class={styles.muted}>Нет данных Analytics за выбранный период</p>}>
        <div class={styles.steps}>
          <For each={STEPS}>
            {(step, index) => {
              const value = () => current()[step.key];
              const adPart = () => ad()[step.key];
              const before = () => previous()?.[step.key];
              const adBefore = () => previousAd()?.[step.key];
              return (
                <>
                  <Show when={index() > 0}>
                    <span class={styles.arrow}>→ {formatPercent(current()[CONVERSIONS[index() - 1]] as number)}</span>
                  </Show>
                  <div class={styles.step} data-step={step.key}>
                    <span class={styles.muted}>{step.label}</span>
                    <span class={styles.stepValue}>{Math.round(value())}</span>
                    <Delta current={value()} previous={before()} />
                    <Show when={value() > 0 && adPart() > 0}>
                      <span class={styles.muted} data-part="organic">
                        Органика {organicPart(value(), adPart())}{" "}
                        <Delta
                          current={organicPart(value(), adPart())}
                          previous={before() === undefined || adBefore() === undefined ? null : organicPart(before()!, adBefore()!)}
                        />
                      </span>
                      <span class={styles.muted} data-part="ad">
                        Реклама {adPart()} <Delta current={adPart()} previous={adBefore()} />
                      </span>
                    </Show>
                  </div>
                </>
              );
            }}
          </For>
        </div>
        <div class={styles.controls}>
          <Show when={current().wishlist > 0}>
            <span>
              ♡ В избранное {current().wishlist} <Delta current={current().wishlist} previous={previous()?.wishlist} />
            </span>
          </Show>
          <Show when={current().cancels > 0}>
            <span>
              ✕ Отменено {current().cancels} <Delta current={current().cancels} previous={previous()?.cancels} />
            </span>
          </Show>
        </div>
      </Show>
    </section>
  );
}
