// The tab "Реклама": the advertising KPI panel, the funnel with its own campaign select, the
// diagnostics against the preceding period, the metrics chart of its own period and the table
// per campaign and product. Every figure is computed here from the frame's advertising sums.
import { createMemo, For, Show } from "solid-js";
import { openUrl } from "../../../api/opener";
import { formatCount } from "../../../shared/format";
import { ADS_FIX_POST_URL } from "../../../shared/links";
import { useDashboard } from "../context";
import { adMetricCatalogue } from "../kpi/catalogues";
import KpiPanel from "../kpi/KpiPanel";
import SortHeader from "../SortHeader";
import { sortedRows } from "../tableSort";
import AdMetricsChart from "./AdMetricsChart";
import { adFunnel } from "./adFunnel";
import { adModels } from "./adKpiModels";
import { buildAdSeries, campaignIdsOf, filterCampaigns } from "./adTotals";
import { createAdFigures, type AdFigures } from "./advertisingFigures";
import { CAMPAIGN_COLUMNS, campaignTableRows } from "./campaignTable";
import { diagnose } from "./diagnostics";
import styles from "../DashboardTabs.module.css";

export default function AdvertisingTab() {
  const { state, loads } = useDashboard();
  const figures = createAdFigures(state);
  const models = createMemo(() =>
    adModels({
      current: figures.current(),
      previous: figures.previous(),
      orderCount: state.periodTotals()["заказы_шт"] ?? 0,
      sparkline: buildAdSeries(state.sparklineCampaignDays(), state.sparklineAll(), figures.buyoutRate()),
      helpMap: state.helpMap(),
      helpMode: state.helpMode(),
      isCharted: state.adCharted.isCharted,
    }),
  );
  const chartSeries = createMemo(() => buildAdSeries(state.adChartCampaignDays(), state.adChartSeries(), figures.buyoutRate()));
  const period = () => state.selectedPeriod();

  return (
    <div class={styles.tab}>
      <p class={styles.muted}>
        Данные за: {period()?.from ?? ""} — {period()?.to ?? ""}
      </p>
      <KpiPanel
        catalogue={adMetricCatalogue}
        cardModel={(id) => models().card(id)}
        poolRow={(id) => models().poolRow(id)}
        onToggleChart={(id) => state.adCharted.toggle(id)}
        onFeaturedChange={state.adCharted.followFeatured}
      />
      <AdFunnelCard figures={figures} />
      <Diagnostics lines={diagnose(figures.current(), figures.previous())} />
      <div class={styles.row}>
        <span>Период графика:</span>
        <input
          type="date"
          class={styles.input}
          aria-label="Начало периода графика"
          value={state.adChartPeriod()?.from ?? ""}
          onChange={(event) => state.setAdChartPeriod({ from: event.currentTarget.value, to: state.adChartPeriod()?.to ?? "" })}
        />
        <span>—</span>
        <input
          type="date"
          class={styles.input}
          aria-label="Конец периода графика"
          value={state.adChartPeriod()?.to ?? ""}
          onChange={(event) => state.setAdChartPeriod({ from: state.adChartPeriod()?.from ?? "", to: event.currentTarget.value })}
        />
        <button type="button" class={styles.button} onClick={() => void loads.adChartLoad()}>
          Обновить
        </button>
      </div>
      <section class={styles.card}>
        <h3 class={styles.cardTitle}>Динамика рекламных метрик</h3>
        <AdMetricsChart data={chartSeries()} metrics={state.adCharted.charted()} />
      </section>
      <CampaignTable figures={figures} />
    </div>
  );
}

function AdFunnelCard(props: { figures: AdFigures }) {
  const { state } = useDashboard();
  const figures = props.figures;
  const [campaign, setCampaign] = state.tabs.advertising.funnelCampaign;
  const campaignIds = () => campaignIdsOf(state.campaignsSelected());
  const funnel = createMemo(() =>
    adFunnel(
      filterCampaigns(state.campaignsSelected(), state.skuId(), campaign()),
      filterCampaigns(state.campaignsPreceding(), state.skuId(), campaign()),
      figures.buyoutRate(),
    ),
  );
  return (
    <section class={styles.card}>
      <div class={styles.row}>
        <h3 class={styles.cardTitle}>Рекламная воронка</h3>
        <select
          class={styles.input}
          aria-label="Кампания воронки"
          value={String(campaign() ?? "")}
          onChange={(event) => setCampaign(event.currentTarget.value ? Number(event.currentTarget.value) : null)}
        >
          <option value="">Все кампании</option>
          <For each={campaignIds()}>{(id) => <option value={String(id)}>{id}</option>}</For>
        </select>
      </div>
      <ol class={styles.row} aria-label="Шаги воронки">
        <For each={funnel().steps}>
          {(step) => (
            <>
              <li data-step={step.label}>
                <div class={styles.muted}>{step.label}</div>
                <b>{formatCount(step.value)}</b>
                <Show when={step.change}>
                  {(change) => <span class={change().rising ? styles.rising : styles.falling}> {change().text}</span>}
                </Show>
              </li>
              <Show when={step.conversion}>
                {(next) => (
                  <span class={styles.muted}>
                    → {next().text} {next().label}
                  </span>
                )}
              </Show>
            </>
          )}
        </For>
      </ol>
      <Show when={funnel().factoids.length > 0}>
        <div class={styles.row} aria-label="Показатели рекламы">
          <For each={funnel().factoids}>
            {(factoid) => (
              <span class={styles.chip}>
                {factoid.label}: <b>{factoid.text}</b>
              </span>
            )}
          </For>
        </div>
      </Show>
    </section>
  );
}

function Diagnostics(props: { lines: ReturnType<typeof diagnose> }) {
  return (
    <Show when={props.lines.length > 0}>
      <section class={styles.card} aria-label="Диагностика">
        <For each={props.lines}>
          {(line) => (
            <p class={line.kind === "warning" ? styles.warning : styles.rising}>
              {line.kind === "warning" ? "⚠" : "✅"} {line.text}
              <Show when={line.kind === "warning"}>
                {" "}
                <button type="button" class={styles.linkButton} onClick={() => void openUrl(ADS_FIX_POST_URL)}>
                  Как исправить →
                </button>
              </Show>
            </p>
          )}
        </For>
      </section>
    </Show>
  );
}

function CampaignTable(props: { figures: AdFigures }) {
  const { state } = useDashboard();
  const figures = props.figures;
  const [sort, setSort] = state.tabs.advertising.campaignSort;
  const rows = createMemo(() =>
    sortedRows(
      campaignTableRows(filterCampaigns(state.campaignsSelected(), state.skuId(), null), figures.buyoutRate()),
      sort(),
      (row, key) => row[key],
    ),
  );
  return (
    <Show when={rows().length > 0}>
      <section class={styles.card}>
        <h3 class={styles.cardTitle}>Рекламные кампании</h3>
        <table class={styles.table}>
          <thead>
            <tr>
              <For each={CAMPAIGN_COLUMNS}>
                {(column) => <SortHeader header={column.header} sortKey={column.key} sort={sort()} onSort={setSort} />}
              </For>
            </tr>
          </thead>
          <tbody>
            <For each={rows()}>
              {(row) => (
                <tr>
                  <For each={CAMPAIGN_COLUMNS}>
                    {(column) => (
                      <td class={column.key === "product" ? styles.textCell : undefined} title={column.key === "product" ? row.product : undefined}>
                        {column.text(row)}
                      </td>
                    )}
                  </For>
                </tr>
              )}
            </For>
          </tbody>
        </table>
      </section>
    </Show>
  );
}
