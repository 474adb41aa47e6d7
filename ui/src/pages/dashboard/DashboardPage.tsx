// The route "/dashboard": the header with the six tabs, the filter bar, and the page state the
// tabs share (state.ts), filled by the frame's reads (load.ts) and handed down through
// `DashboardContext`. Switching tabs reloads nothing; only the active tab is drawn.
import { For, Match, onMount, Show, Switch, type JSX } from "solid-js";
import page from "../../shared/page.module.css";
import { DashboardContext, useDashboard } from "./context";
import FilterBar from "./FilterBar";
import DailyTab from "./daily/DailyTab";
import { createDashboardLoads } from "./load";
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
          <Switch>
            <Match when={state.tab() === "daily"}>
              <LoadState>
                <DailyTab />
              </LoadState>
            </Match>
            <Match when={state.tab() === "advertising"}>
              <LoadState>
                <TabPlaceholder title="Реклама" />
              </LoadState>
            </Match>
            <Match when={true}>
              <TabPlaceholder title={DASHBOARD_TABS.find((entry) => entry.key === state.tab())!.label} />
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

// The tabs' own contents come in later versions.
function TabPlaceholder(props: { title: string }) {
  return (
    <section class={styles.placeholder}>
      <h2>{props.title}</h2>
      <p>Раздел появится в одной из следующих версий.</p>
    </section>
  );
}
