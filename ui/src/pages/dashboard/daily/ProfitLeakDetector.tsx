// "Profit Leak Detector": up to three cost items that eat more of the revenue than usual, with
// what may cause them and what to check for the selected one.
import { createMemo, For, Show } from "solid-js";
import { formatPercent } from "../../../shared/format";
import { useDashboard } from "../context";
import HelpPopover from "../kpi/HelpPopover";
import { roubles } from "./chartText";
import { LEAKS_HELP } from "./dailyHelp";
import { detectLeaks, LEVEL_LOOK, SEVERITY_COLOUR } from "./leaks";
import type { PeriodValues } from "./periodValues";
import styles from "./Daily.module.css";

export default function ProfitLeakDetector(props: { values: PeriodValues }) {
  const { state } = useDashboard();
  const result = createMemo(() => detectLeaks({ ...props.values, baselines: state.products()?.leak_baselines ?? {} }));
  const [selectedKey, setSelectedKey] = state.tabs.daily.leakKey;
  const selected = () => result().leaks.find((leak) => leak.item.key === selectedKey()) ?? result().leaks[0];
  const usable = () => {
    const comparison = state.comparison();
    return Boolean(comparison && !comparison.insufficient_data);
  };
  const total = () => result().leaks.reduce((sum, leak) => sum + leak.amount, 0);

  return (
    <section class={styles.card} aria-label="Profit Leak Detector">
      <div class={styles.cardHead}>
        <h3 class={styles.cardTitle}>Profit Leak Detector</h3>
        <Show when={state.helpMode()}>
          <HelpPopover entry={LEAKS_HELP} inline />
        </Show>
        <span class={styles.badge} style={{ background: LEVEL_LOOK[result().level].colour }}>
          {LEVEL_LOOK[result().level].label}
        </span>
      </div>
      <Show
        when={result().leaks.length > 0}
        fallback={
          <p class={styles.muted}>
            <span class={styles.positive}>✓</span> Утечек прибыли не обнаружено
          </p>
        }
      >
        <p>
          Главная утечка: <b>{result().leaks[0].item.label}</b>
        </p>
        <p>
          Расходы: <span class={styles.negative}>{roubles(total())} ₽</span>
        </p>
        <For each={result().leaks}>
          {(leak) => {
            const change = () => leak.amount - leak.previousAmount;
            return (
              <div
                class={selected() === leak ? styles.leakSelected : styles.leak}
                role="button"
                tabIndex={0}
                onClick={() => setSelectedKey(leak.item.key)}
                onKeyDown={(event) => event.key === "Enter" && setSelectedKey(leak.item.key)}
              >
                <div class={styles.cardHead}>
                  <span class={styles.bar} style={{ width: "8px", height: "8px", background: SEVERITY_COLOUR[leak.severity] }} />
                  <span>{leak.item.label}</span>
                  <span class={styles.spacer} />
                  <span style={{ color: SEVERITY_COLOUR[leak.severity] }}>{roubles(leak.amount)} ₽</span>
                </div>
                <div
                  class={styles.bar}
                  style={{ width: `${(leak.impact / result().leaks[0].impact) * 100}%`, background: SEVERITY_COLOUR[leak.severity] }}
                />
                <div class={styles.cardHead}>
                  <span class={styles.muted}>{formatPercent(leak.share)} от выручки</span>
                  <Show when={usable() && leak.previousAmount > 0}>
                    <span class={change() > 0 ? styles.negative : styles.positive}>
                      {change() > 0 ? "+" : ""}
                      {roubles(change())} ₽
                    </span>
                  </Show>
                </div>
              </div>
            );
          }}
        </For>
        <Show when={selected()}>
          {(leak) => (
            <div>
              <p>
                Рекомендации: <b>{leak().item.label}</b>
              </p>
              <Show when={leak().item.causes.length > 0}>
                <div class={styles.columns}>
                  <div>
                    <b>Возможные причины:</b>
                    <For each={leak().item.causes}>{(cause) => <div>— {cause}</div>}</For>
                  </div>
                  <div>
                    <b>Что проверить:</b>
                    <For each={leak().item.checks}>{(check) => <div>— {check}</div>}</For>
                  </div>
                </div>
              </Show>
            </div>
          )}
        </Show>
      </Show>
    </section>
  );
}
