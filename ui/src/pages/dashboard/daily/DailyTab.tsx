// The tab "Ежедневный": the period line and KPI panel, the funnel, the charts of the chart period
// with the merchant's events, the waterfall beside the leak detector, and the analysis sections.
// Every figure comes from the frame's page state.
import { useNavigate } from "@solidjs/router";
import { createMemo, createSignal, Show } from "solid-js";
import { useDashboard } from "../context";
import DailyKpiPanel from "../kpi/DailyKpiPanel";
import type { AbcProducts } from "../types";
import { abcXyzItems } from "./abcXyz";
import AbcXyzBlock from "./AbcXyzBlock";
import AddEventModal from "./AddEventModal";
import ConversionChart from "./ConversionChart";
import { ABC_SECTION } from "./collapse";
import DashboardCollapsible from "./DashboardCollapsible";
import MetricHeatMap from "./MetricHeatMap";
import MetricsChart from "./MetricsChart";
import { createPeriodValues } from "./periodValues";
import { planFactRows } from "./planFact";
import PlanFactBlock from "./PlanFactBlock";
import ProfitLeakDetector from "./ProfitLeakDetector";
import RevenueWaterfall from "./RevenueWaterfall";
import { riskRows } from "./riskTable";
import RiskTable from "./RiskTable";
import SalesFunnel from "./SalesFunnel";
import styles from "./Daily.module.css";

const EMPTY_TEXT = 'Нет данных. Выполните синхронизацию на странице "Синхронизация".';
const NO_ABC_PRODUCTS: AbcProducts = { nm_id: [], name: [], profit: [], revenue: [], orders: [], profitability: [], cv_orders: [], cv_revenue: [] };

export default function DailyTab() {
  const { state, loads } = useDashboard();
  const navigate = useNavigate();
  const [adding, setAdding] = createSignal(false);
  const values = createPeriodValues(state);
  const hasChartData = state.chartHasRows;

  const planRows = createMemo(() => {
    const period = state.chartPeriod();
    return period ? planFactRows({ chartPeriod: period, plans: state.plans(), chartDays: state.chartSeries() }) : [];
  });
  const abcItems = createMemo(() => {
    const products = state.abcProducts() ?? NO_ABC_PRODUCTS;
    return (abcBy: Parameters<typeof abcXyzItems>[1], xyzBy: Parameters<typeof abcXyzItems>[2]) => abcXyzItems(products, abcBy, xyzBy);
  });
  // Before its figures are read, the period's products tell whether the analysis has any.
  const hasAbcItems = () => {
    const read = state.abcProducts();
    return read ? read.nm_id.length > 0 : (state.products()?.period_has_products ?? false);
  };
  const risk = createMemo(() => riskRows(state.products()?.risk ?? [], state.stocksYesterday()));

  const setChartDate = (end: "from" | "to", date: string) => {
    const period = state.chartPeriod() ?? { from: "", to: "" };
    state.setChartPeriod({ ...period, [end]: date });
  };

  return (
    <Show when={hasChartData()} fallback={<p class={styles.muted}>{EMPTY_TEXT}</p>}>
      <div class={styles.tab}>
        <Show when={state.comparison()?.insufficient_data}>
          <p class={styles.notice}>
            Недостаточно данных для сравнения с предыдущим периодом. Мин. дата: {state.comparison()?.data_min_date || "—"}
          </p>
        </Show>
        <p class={styles.muted}>
          Данные за: {state.selectedPeriod()?.from} — {state.selectedPeriod()?.to} · Остатки: вчера
        </p>
        <DailyKpiPanel />
        <SalesFunnel />
        <div class={styles.controls}>
          <span>Период графиков:</span>
          <input
            class={styles.input}
            type="date"
            aria-label="Начало периода графиков"
            value={state.chartPeriod()?.from ?? ""}
            onChange={(event) => setChartDate("from", event.currentTarget.value)}
          />
          <span>—</span>
          <input
            class={styles.input}
            type="date"
            aria-label="Конец периода графиков"
            value={state.chartPeriod()?.to ?? ""}
            onChange={(event) => setChartDate("to", event.currentTarget.value)}
          />
          <button type="button" class={styles.button} onClick={() => void loads.chartLoad()}>
            Обновить
          </button>
          <span class={styles.spacer} />
          <button type="button" class={styles.textButton} title="Открыть страницу управления событиями" onClick={() => navigate("/actions")}>
            События ({state.chartEvents().length}) →
          </button>
        </div>
        <div class={styles.row}>
          <section class={styles.card} aria-label="Динамика метрик">
            <div class={styles.cardHead}>
              <h3 class={styles.cardTitle}>Динамика метрик</h3>
              <span class={styles.spacer} />
              <button type="button" class={styles.button} title="Добавить событие" onClick={() => setAdding(true)}>
                + Событие
              </button>
            </div>
            <MetricsChart />
          </section>
          <section class={styles.card} aria-label="Конверсии воронки">
            <h3 class={styles.cardTitle}>Конверсии воронки</h3>
            <ConversionChart />
          </section>
        </div>
        <MetricHeatMap />
        <div class={styles.row}>
          <RevenueWaterfall values={values()} />
          <ProfitLeakDetector values={values()} />
        </div>
        <Show when={planRows().length > 0}>
          <DashboardCollapsible id="plan_fact" title="📊 План — Факт" subtitle="Выполнение плановых значений">
            <PlanFactBlock rows={planRows()} />
          </DashboardCollapsible>
        </Show>
        <Show when={hasAbcItems()}>
          <DashboardCollapsible id={ABC_SECTION} title="🎯 ABC/XYZ-анализ" subtitle="Pareto + стабильность спроса по SKU" onOpen={() => void loads.abcLoad()}>
            <AbcXyzBlock items={abcItems()} />
          </DashboardCollapsible>
        </Show>
        <DashboardCollapsible id="risk_table" title="⚠️ Товары под риском" subtitle="TOP-10 SKU с убытком или аномалиями">
          <RiskTable rows={risk()} />
        </DashboardCollapsible>
        <Show when={adding()}>
          <AddEventModal skus={state.frame()?.unique_skus ?? []} onSaved={loads.reloadChartEvents} onClose={() => setAdding(false)} />
        </Show>
      </div>
    </Show>
  );
}
