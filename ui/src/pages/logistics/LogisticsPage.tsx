// The route "/logistics": the header with the period and the KPI strip, four tabs, the data
// several tabs share, the daily localization snapshot and the two modals tabs open.
import { batch, createEffect, createSignal, For, Match, on, Show, Switch } from "solid-js";
import {
  compute_localization_index_now,
  get_heatmap_rub,
  get_localization_history,
  get_money_overview,
  get_supply_plan_page,
} from "../../api/commands";
import page from "../../shared/page.module.css";
import controls from "../../shared/controls.module.css";
import { SyncStore } from "../../stores/sync";
import { autoSnapshot, forgetAutoSnapshot } from "./autoSnapshot";
import { kpiCards, type MoneyState, type Tone } from "./kpi";
import { createLoader } from "./loaders";
import styles from "./logistics.module.css";
import { createRecompute } from "./overspend/createRecompute";
import type { HeatmapMetric } from "./overspend/heatmap";
import OverspendTab, { ErrorBanner } from "./overspend/OverspendTab";
import RouteBreakdownModal from "./overspend/RouteBreakdownModal";
import { createPlanActions } from "./plan/actions";
import SupplyPlanTab, { PLAN_PAGE_SIZE, type PlanFilter, type SupplyPlanPage } from "./plan/SupplyPlanTab";
import LocalizationSimulatorModal from "./simulator/LocalizationSimulatorModal";
import SimulatorTab from "./simulator/SimulatorTab";
import SpeedTab, { type SpeedSubTab } from "./speed/SpeedTab";
import type { Drilldown, HistoryRow, LocalizationReport, MoneyReport, RubReport } from "./types";

export type LogisticsTab = "money" | "speed" | "supply_plan" | "simulator";

const TABS: [LogisticsTab, string][] = [
  ["money", "💸 Перерасход"],
  ["speed", "⚡ Скорость складов"],
  ["supply_plan", "📦 План поставки"],
  ["simulator", "🧮 Симулятор"],
];
const PERIODS = [7, 30, 90];
const toneClass = (tone: Tone | undefined) => (tone === "good" ? styles.good : tone === "bad" ? styles.bad : undefined);

export default function LogisticsPage() {
  const [activeTab, setActiveTab] = createSignal<LogisticsTab>("money");
  const [periodDays, setPeriodDays] = createSignal(30);
  const [windowDays, setWindowDays] = createSignal(60);
  const [planFilter, setPlanFilter] = createSignal<PlanFilter>("all");
  const [planPage, setPlanPage] = createSignal(1);
  const [subTab, setSubTab] = createSignal<SpeedSubTab>("table");
  const [heatmapMetric, setHeatmapMetric] = createSignal<HeatmapMetric>("rub");
  const [simulatorOpen, setSimulatorOpen] = createSignal(false);
  const [drilldown, setDrilldown] = createSignal<Drilldown | null>(null);

  const always = () => true;
  const ilReport = createLoader(always, () => compute_localization_index_now<LocalizationReport>(), null);
  const ilHistory = createLoader(always, () => get_localization_history<HistoryRow[]>(30), [] as HistoryRow[]);
  const onMoneyTab = () => (activeTab() === "money" ? periodDays() : undefined);
  const moneyReport = createLoader(onMoneyTab, (days) => get_money_overview<MoneyReport>(days), null);
  const rubReport = createLoader(onMoneyTab, (days) => get_heatmap_rub<RubReport>(days), null);
  const supplyPlan = createLoader(
    () => (activeTab() === "supply_plan" ? { days: windowDays(), filter: planFilter(), page: planPage() } : undefined),
    ({ days, filter, page }) => get_supply_plan_page<SupplyPlanPage>(days, filter, (page - 1) * PLAN_PAGE_SIZE, PLAN_PAGE_SIZE),
    null,
  );
  // A new window or filter starts on its first page.
  const choosePlan = (days: number, filter: PlanFilter) =>
    batch(() => {
      setWindowDays(days);
      setPlanFilter(filter);
      setPlanPage(1);
    });
  // The overspend figure loaded on its tab stays on the others for the same period, until a sync.
  const [keptMoney, setKeptMoney] = createSignal<{ days: number; report: MoneyReport } | null>(null);
  createEffect(
    on(moneyReport.value, (report) => {
      if (report && activeTab() === "money") setKeptMoney({ days: periodDays(), report });
    }),
  );
  const moneyState = (): MoneyState => {
    const kept = keptMoney();
    return {
      report: moneyReport.value() ?? (kept?.days === periodDays() ? kept.report : null),
      onItsTab: activeTab() === "money",
      loading: moneyReport.loading(),
      error: moneyReport.error(),
    };
  };
  const reloadOverspend = () => {
    void moneyReport.reload();
    void rubReport.reload();
  };
  const recompute = createRecompute(reloadOverspend);
  const planActions = createPlanActions();

  createEffect(on(ilReport.value, (report) => void autoSnapshot(report, SyncStore.status?.is_syncing ?? false, () => void ilHistory.reload())));
  createEffect(
    on(
      () => SyncStore.lastSyncCompletedAt,
      () => {
        forgetAutoSnapshot();
        setKeptMoney(null);
        for (const loader of [ilReport, ilHistory, moneyReport, rubReport, supplyPlan]) void loader.reload();
      },
      { defer: true },
    ),
  );

  const openRoute = (warehouse_fo: string, destination_fo: string, overspend: number | null) =>
    setDrilldown({ warehouse_fo, destination_fo, overspend });

  return (
    <div class={page.page}>
      <header class={page.header}>
        <div class={styles.headerRow}>
          <div>
            <h1 class={page.title}>Логистика</h1>
            <p class={page.subtitle}>
              Где деньги уходят на трансферы, куда отгружать следующую поставку и что будет если переключиться. Период справа задаёт окно
              расчёта перерасхода и карты «склад → регион».
            </p>
          </div>
          <label class={styles.period}>
            Период:
            <select class={controls.input} value={periodDays()} onChange={(event) => setPeriodDays(Number(event.currentTarget.value))}>
              <For each={PERIODS}>{(days) => <option value={days}>{days} дней</option>}</For>
            </select>
          </label>
        </div>
        <Show when={ilReport.loading() && !ilReport.value()}>
          <p class={styles.muted}>Расчёт индекса локализации…</p>
        </Show>
        <Show when={ilReport.error() && !ilReport.value()}>
          <ErrorBanner prefix="Не удалось рассчитать ИЛ: " error={ilReport.error()!} onRetry={() => void ilReport.reload()} />
        </Show>
        <Show when={ilHistory.error() && !ilHistory.loading()}>
          <ErrorBanner prefix="История ИЛ не загружена: " error={ilHistory.error()!} />
        </Show>
        <Show when={ilReport.value()}>
          {(report) => (
            <div class={styles.kpis}>
              <For each={kpiCards(report(), ilHistory.value(), moneyState())}>
                {(card) => (
                  <div class={styles.kpi} data-testid="kpi-card">
                    <div class={styles.kpiTitle}>{card.title}</div>
                    <div class={`${styles.kpiValue} ${toneClass(card.tone) ?? ""}`}>{card.value}</div>
                    <div class={`${styles.kpiSecondary} ${toneClass(card.secondaryTone) ?? ""}`}>{card.secondary}</div>
                  </div>
                )}
              </For>
            </div>
          )}
        </Show>
      </header>
      <nav class={page.tabs}>
        <For each={TABS}>
          {([tab, label]) => (
            <button type="button" class={activeTab() === tab ? page.tabActive : page.tab} onClick={() => setActiveTab(tab)}>
              {label}
            </button>
          )}
        </For>
      </nav>
      <div class={page.tabScroll}>
        <Switch>
          <Match when={activeTab() === "money"}>
            <OverspendTab
              money={moneyReport.value()}
              moneyLoading={moneyReport.loading()}
              moneyError={moneyReport.error()}
              reloadMoney={() => void moneyReport.reload()}
              rub={rubReport.value()}
              rubLoading={rubReport.loading()}
              rubError={rubReport.error()}
              reloadRub={() => void rubReport.reload()}
              il={ilReport.value()}
              ilLoading={ilReport.loading()}
              history={ilHistory.value()}
              periodDays={periodDays()}
              metric={heatmapMetric()}
              onMetric={setHeatmapMetric}
              onRoute={openRoute}
              recomputing={recompute.running()}
              recomputeMessage={recompute.message()}
              onRecompute={() => void recompute.start()}
            />
          </Match>
          <Match when={activeTab() === "speed"}>
            <SpeedTab subTab={subTab()} onSubTab={setSubTab} />
          </Match>
          <Match when={activeTab() === "supply_plan"}>
            <SupplyPlanTab
              plan={supplyPlan.value()}
              loading={supplyPlan.loading()}
              error={supplyPlan.error()}
              reload={() => void supplyPlan.reload()}
              windowDays={windowDays()}
              onWindowDays={(days) => choosePlan(days, planFilter())}
              filter={planFilter()}
              onFilter={(filter) => choosePlan(windowDays(), filter)}
              page={planPage()}
              onPage={(step) => setPlanPage(planPage() + step)}
              actions={planActions}
            />
          </Match>
          <Match when={activeTab() === "simulator"}>
            <SimulatorTab canOpen={(ilReport.value()?.per_sku.length ?? 0) > 0} onOpen={() => setSimulatorOpen(true)} />
          </Match>
        </Switch>
      </div>
      <Show when={simulatorOpen() && ilReport.value()}>
        {(report) => <LocalizationSimulatorModal skus={report().per_sku} onClose={() => setSimulatorOpen(false)} />}
      </Show>
      <Show when={drilldown()}>
        {(route) => (
          <RouteBreakdownModal
            warehouseFo={route().warehouse_fo}
            destinationFo={route().destination_fo}
            overspend={route().overspend}
            periodDays={periodDays()}
            onClose={() => setDrilldown(null)}
            onOpenSimulator={() => {
              setDrilldown(null);
              setSimulatorOpen(true);
            }}
          />
        )}
      </Show>
    </div>
  );
}
