// The penalties tab «Дозорник»: for a period, what the marketplace charged or flagged, the
// compliance synchronisation of that period, and each record in full on a click.
import { createEffect, createSignal, For, Match, on, onCleanup, Show, Switch, type Component } from "solid-js";
import { sync_compliance_now } from "../../../api/commands";
import { errorText } from "../errorText";
import { syncBanners, type BannerKind } from "./banners";
import ComplianceDetailModal from "./ComplianceDetailModal";
import type { DetailRecord } from "./detail";
import { createComplianceLoads, type Load } from "./loads";
import { DEFAULT_DAYS, lastDays, PRESETS, syncArguments, type Period } from "./period";
import PeriodFilter from "../PeriodFilter";
import type { ComplianceSyncResult } from "./records";
import Spans from "./Spans";
import { kpiCards, periodCoverage, periodNotice, subTabs, type Coverage, type SubTabId, type Tone } from "./summary";
import { AntifraudTable } from "./tables/antifraud";
import { DeductionsTable } from "./tables/deductions";
import { GoodsLabelingTable } from "./tables/goodsLabeling";
import { MeasurementPenaltiesTable } from "./tables/measurementPenalties";
import type { RecordTableProps } from "./tables/RecordTable";
import { WarehouseMeasurementsTable } from "./tables/warehouseMeasurements";
import styles from "./ComplianceTab.module.css";

const BANNER_CLASSES: Record<BannerKind, string> = {
  sync: styles.syncBanner,
  error: styles.errorBanner,
  success: styles.successBanner,
  warning: styles.warningBanner,
};

const TONE_CLASSES: Record<Tone, string> = { danger: styles.kpiValueDanger, warning: styles.kpiValueWarning };

const loadErrorText = (error: string) => `⚠️ Ошибка загрузки: ${error}`;

/** A sub-tab's table with its loaded rows, or the error of that load in the table's place. */
function LoadedTable<Row>(props: {
  load: Load<Row[]>;
  table: Component<RecordTableProps<Row>>;
  onRowClick: (detail: DetailRecord) => void;
  coverage: Coverage;
}) {
  return (
    <Show
      when={props.load.state().error}
      fallback={<props.table rows={props.load.state().value} onRowClick={props.onRowClick} coverage={props.coverage} />}
    >
      {(error) => (
        <div class={styles.loadError} role="alert">
          {loadErrorText(error())}
        </div>
      )}
    </Show>
  );
}

export default function ComplianceTab() {
  const [period, setPeriod] = createSignal<Period>(lastDays(DEFAULT_DAYS));
  const [subTab, setSubTab] = createSignal<SubTabId>("penalties");
  const [syncing, setSyncing] = createSignal(false);
  const [syncResult, setSyncResult] = createSignal<ComplianceSyncResult | null>(null);
  const [syncError, setSyncError] = createSignal<string | null>(null);
  const [detail, setDetail] = createSignal<DetailRecord | null>(null);

  const loads = createComplianceLoads();
  createEffect(on(period, (current) => void loads.reloadAll(current)));

  // A synchronisation outlives the tab natively; a destroyed tab neither shows nor reloads after it.
  let alive = true;
  onCleanup(() => (alive = false));

  const sync = async () => {
    if (syncing()) return;
    setSyncing(true);
    setSyncError(null);
    setSyncResult(null);
    const args = syncArguments(period());
    try {
      const result = await sync_compliance_now<ComplianceSyncResult>(args.dateFromIso, args.dateToIso, args.dateFromYmd, args.dateToYmd);
      setSyncResult(result);
      if (alive) void loads.reloadAll(period());
    } catch (error) {
      setSyncError(errorText(error));
    } finally {
      setSyncing(false);
    }
  };

  const summary = () => loads.summary.state().value;
  const coverage = () => periodCoverage(period(), loads.days.state().value, loads.days.state().error);
  const banners = () => syncBanners({ syncing: syncing(), result: syncResult(), error: syncError() });

  return (
    <div class={styles.tab}>
      <div class={styles.filterBar}>
        <PeriodFilter period={period()} onChange={setPeriod} presets={PRESETS} lastDays={(days) => lastDays(days)} />
        <div class={styles.syncControls}>
          <button
            type="button"
            class={styles.btnSync}
            disabled={syncing()}
            title="Загрузить штрафы и удержания с WB. Внимание: займёт ~5-6 минут из-за rate-limit."
            onClick={() => void sync()}
          >
            {syncing() ? "⏳ Синхронизация..." : "🔄 Обновить compliance"}
          </button>
        </div>
      </div>

      <For each={banners()}>
        {(banner) => (
          <div class={BANNER_CLASSES[banner.kind]} role={banner.kind === "error" ? "alert" : "status"}>
            <Spans spans={banner.spans} />
          </div>
        )}
      </For>

      <Show when={loads.summary.state().error}>
        {(error) => (
          <div class={styles.loadError} role="alert">
            {loadErrorText(error())}
          </div>
        )}
      </Show>

      <div class={styles.kpiGrid}>
        <For each={kpiCards(summary())}>
          {(card) => (
            <div class={styles.kpiCard}>
              <div class={styles.kpiLabel}>{card.label}</div>
              <div class={card.tone ? `${styles.kpiValue} ${TONE_CLASSES[card.tone]}` : styles.kpiValue}>{card.value}</div>
              <div class={styles.kpiHint}>{card.hint}</div>
            </div>
          )}
        </For>
      </div>

      <Show when={periodNotice(summary(), coverage())}>
        {(notice) => (
          <div
            class={notice().kind === "unloaded" ? styles.unloadedHero : styles.emptyHero}
            role={notice().kind === "unloaded" ? "status" : undefined}
          >
            <div class={styles.emptyIcon} aria-hidden="true">
              {notice().icon}
            </div>
            <div class={styles.emptyTitle}>{notice().title}</div>
            <p class={styles.emptyHint}>{notice().hint}</p>
          </div>
        )}
      </Show>

      <div class={styles.subTabs} role="tablist">
        <For each={subTabs(summary())}>
          {(tab) => (
            <button
              type="button"
              role="tab"
              aria-selected={subTab() === tab.id}
              class={subTab() === tab.id ? styles.subTabActive : styles.subTab}
              onClick={() => setSubTab(tab.id)}
            >
              <span class={styles.subTabIcon} aria-hidden="true">
                {tab.icon}
              </span>
              {tab.label}
              <span class={styles.subTabCount}>{tab.count}</span>
            </button>
          )}
        </For>
      </div>

      <div class={styles.tableArea}>
        <Switch>
          <Match when={subTab() === "penalties"}>
            <LoadedTable load={loads.penalties} table={MeasurementPenaltiesTable} onRowClick={setDetail} coverage={coverage()} />
          </Match>
          <Match when={subTab() === "deductions"}>
            <LoadedTable load={loads.deductions} table={DeductionsTable} onRowClick={setDetail} coverage={coverage()} />
          </Match>
          <Match when={subTab() === "warehouse"}>
            <LoadedTable load={loads.warehouse} table={WarehouseMeasurementsTable} onRowClick={setDetail} coverage={coverage()} />
          </Match>
          <Match when={subTab() === "labeling"}>
            <LoadedTable load={loads.labeling} table={GoodsLabelingTable} onRowClick={setDetail} coverage={coverage()} />
          </Match>
          <Match when={subTab() === "antifraud"}>
            <LoadedTable load={loads.antifraud} table={AntifraudTable} onRowClick={setDetail} coverage={coverage()} />
          </Match>
        </Switch>
      </div>

      <Show when={detail()}>{(shown) => <ComplianceDetailModal detail={shown()} onClose={() => setDetail(null)} />}</Show>
    </div>
  );
}
