// The filter bar of the daily, advertising and patterns tabs: the comparison preset (with its
// custom dates), the SKU, the campaign, "Сбросить" and the help switch.
import { createEffect, createMemo, createSignal, For, on, onMount, Show } from "solid-js";
import { nextTask } from "../../shared/tasks";
import { campaignIdsOf } from "./advertising/adTotals";
import { useDashboard } from "./context";
import { PRESETS, type Preset } from "./filters";
import { skuOptions } from "./skuOptions";
import styles from "./DashboardPage.module.css";

const CUSTOM_ENDS = [
  { key: "from", label: "Период от" },
  { key: "to", label: "Период до" },
] as const;

/** Above this many products, the SKU list joins its select in the task after the bar is drawn. */
const LISTED_LATER_ABOVE = 200;

export default function FilterBar() {
  const { state, loads } = useDashboard();
  let skuSelect: HTMLSelectElement | undefined;
  const tab = () => state.tab();
  const withComparison = () => tab() === "daily" || tab() === "advertising";
  const skus = () => state.frame()?.unique_skus ?? [];
  const campaignIds = () => campaignIdsOf(state.campaignsSelected());

  // The browser styles each option of a select it draws: a large catalogue's options join the
  // select in the task after the bar's first draw, so that the tab opening with the bar is drawn
  // without waiting for them.
  const [drawn, setDrawn] = createSignal(false);
  onMount(() => void nextTask().then(() => setDrawn(true)));
  const options = createMemo(() => (drawn() || skus().length <= LISTED_LATER_ABOVE ? skuOptions(skus()) : []));

  // A reloaded option list would show its first entry: the select is set back to the filter.
  createEffect(
    on(options, () =>
      queueMicrotask(() => {
        if (skuSelect) skuSelect.value = String(state.skuId() ?? "");
      }),
    ),
  );

  const setPeriodEnd = (end: "from" | "to", value: string) => {
    const period = state.selectedPeriod() ?? { from: "", to: "" };
    state.setSelectedPeriod({ ...period, [end]: value });
  };

  return (
    <div class={styles.filterBar} role="toolbar" aria-label="Фильтры">
      <Show when={withComparison()}>
        <label class={styles.filterGroup}>
          <span>Сравнение</span>
          <select
            class={styles.select}
            value={state.preset()}
            onChange={(event) => loads.choosePreset(event.currentTarget.value as Preset)}
          >
            <For each={PRESETS}>{(preset) => <option value={preset.key}>{preset.label}</option>}</For>
          </select>
        </label>
        <Show when={state.preset() === "custom"}>
          <For each={CUSTOM_ENDS}>
            {(end) => (
              <label class={styles.filterGroup}>
                <span>{end.label}</span>
                <input
                  type="date"
                  class={styles.select}
                  value={state.selectedPeriod()?.[end.key] ?? ""}
                  onInput={(event) => setPeriodEnd(end.key, event.currentTarget.value)}
                />
              </label>
            )}
          </For>
          <button type="button" class={styles.filterButton} onClick={() => loads.applyCustomPeriod()}>
            OK
          </button>
        </Show>
        <span class={styles.separator} />
      </Show>
      <label class={styles.filterGroup}>
        <span>SKU</span>
        <select
          ref={skuSelect}
          class={styles.skuSelect}
          onChange={(event) => loads.selectSku(event.currentTarget.value ? Number(event.currentTarget.value) : null)}
        >
          <option value="">Все товары</option>
          {options()}
        </select>
      </label>
      <Show when={tab() === "advertising"}>
        <span class={styles.separator} />
        <label class={styles.filterGroup}>
          <span>Кампания</span>
          <select
            class={styles.select}
            value={String(state.campaignId() ?? "")}
            onChange={(event) => state.setCampaignId(event.currentTarget.value ? Number(event.currentTarget.value) : null)}
          >
            <option value="">Все кампании</option>
            <For each={campaignIds()}>{(id) => <option value={String(id)}>{id}</option>}</For>
          </select>
        </label>
      </Show>
      <button type="button" class={styles.filterButton} onClick={() => loads.reset()}>
        Сбросить
      </button>
      <span class={styles.separator} />
      <label class={styles.check}>
        <input type="checkbox" checked={state.helpMode()} onChange={(event) => state.setHelpMode(event.currentTarget.checked)} />
        Помощь
      </label>
    </div>
  );
}
