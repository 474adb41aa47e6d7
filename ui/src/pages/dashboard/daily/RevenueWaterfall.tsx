// "Структура выручки": the waterfall of the selected period; a click on the commission shows its parts.
import { createMemo, Show } from "solid-js";
import EChart, { type ChartClick } from "../../../shared/charts/EChart";
import { useDashboard } from "../context";
import HelpPopover from "../kpi/HelpPopover";
import { WATERFALL_HELP } from "./dailyHelp";
import type { PeriodValues } from "./periodValues";
import { hasAmounts, isCommissionStep, waterfallOption, waterfallSteps } from "./waterfall";
import styles from "./Daily.module.css";

export default function RevenueWaterfall(props: { values: PeriodValues }) {
  const { state } = useDashboard();
  const [expanded, setExpanded] = state.tabs.daily.waterfallExpanded;
  const steps = createMemo(() => waterfallSteps(props.values.value, expanded()));
  const option = createMemo(() => waterfallOption(steps(), props.values.value, expanded()));
  const click = (event: ChartClick) => {
    if (isCommissionStep(steps(), event.dataIndex)) setExpanded((open) => !open);
  };

  return (
    <section class={styles.card} aria-label="Структура выручки">
      <div class={styles.cardHead}>
        <h3 class={styles.cardTitle}>Структура выручки</h3>
        <Show when={state.helpMode()}>
          <HelpPopover entry={WATERFALL_HELP} inline />
        </Show>
        <span class={styles.muted}>◼ Маркетплейс | ◼ Продавец</span>
        <span class={styles.spacer} />
        <Show when={expanded()}>
          <button type="button" class={styles.textButton} onClick={() => setExpanded(false)}>
            ▲ Свернуть Комиссию WB
          </button>
        </Show>
      </div>
      <Show when={hasAmounts(steps())} fallback={<p class={styles.muted}>Нет данных</p>}>
        <EChart option={option()} height={380} onItemClick={click} />
      </Show>
    </section>
  );
}
