// The route "/dashboard": the header with the six tabs, the filter bar, the notices of what the
// token's categories leave out of the active tab, and the page state the tabs share (state.ts),
// filled by the frame's reads (load.ts) and handed down through `DashboardContext`. Switching tabs
// reloads nothing; only the active tab is drawn.
import { For, Match, onMount, Show, Switch, type JSX } from "solid-js";
import page from "../../shared/page.module.css";
import { DashboardContext, useDashboard } from "./context";
import AdvertisingTab from "./advertising/AdvertisingTab";
import FactorAnalysisTab from "./factor/FactorAnalysisTab";
import FilterBar from "./FilterBar";
import DailyTab from "./daily/DailyTab";
import { createDashboardLoads } from "./load";
import PatternsTab from "./patterns/PatternsTab";
import StockTab from "./stock/StockTab";
import TokenGapNotices from "./TokenGapNotices";
import LiveTodayView from "./today/LiveTodayView";
import { createDashboardState, DASHBOARD_TABS, type DashboardTab } from "./state";
import styles from "./DashboardPage.module.css";

const FILTERED_TABS: DashboardTab[] = ["daily", "advertising", "patterns"];

export default function DashboardPage() {
  const state = createDashboardState();
  const loads = createDashboardLoads(state);
  loads.watch();
  onMount(() => void loads.mount());

  return (
    <DashboardContext.Provider value={{ state, loads }}>
      <div class={page.page}>
        <header class={styles.header}>
          <h1 class={page.title}>Дашборды</h1>
          <nav class={styles.tabs} role="tablist">
            <For each={DASHBOARD_TABS}>
              {(entry) => (
                <button
                  type="button"
                  role="tab"
                  class={state.tab() === entry.key ? styles.dashTabActive : styles.dashTab}
                  aria-selected={state.tab() === entry.key}
                  onClick={() => state.setTab(entry.key)}
                >
                  {entry.label}
                </button>
              )}
            </For>
          </nav>
        </header>
        <div class={page.tabScroll}>
          <Show when={FILTERED_TABS.includes(state.tab())}>
            <FilterBar />
          </Show>
          <TokenGapNotices tab={state.tab()} />
          <Switch>
            <Match when={state.tab() === "daily"}>
              <LoadState>
                <DailyTab />
              </LoadState>
            </Match>
            <Match when={state.tab() === "advertising"}>
              <LoadState>
                <AdvertisingTab />
              </LoadState>
            </Match>
            <Match when={state.tab() === "today"}>
              <LiveTodayView />
            </Match>
            <Match when={state.tab() === "patterns"}>
              <PatternsTab />
            </Match>
            <Match when={state.tab() === "stock"}>
              <StockTab />
            </Match>
            <Match when={state.tab() === "factor"}>
              <FactorAnalysisTab />
            </Match>
          </Switch>
        </div>
      </div>
    </DashboardContext.Provider>
  );
}

/** "Загрузка данных..." while the first load runs, its error in the same place, else the tab. */
function LoadState(props: { children: JSX.Element }) {
  const { state } = useDashboard();
  return (
    <Show when={!state.loading()} fallback={<p class={styles.loading}>Загрузка данных...</p>}>
      <Show when={!state.error()} fallback={<p class={styles.error}>{state.error()}</p>}>
        {props.children}
      </Show>
    </Show>
  );
}
