// The tab "Паттерны": its own period, orders by hour, weekday and day of the month, and the
// geography drill-down country → district → region beside the top warehouses. It follows the
// filter bar's SKU; a change of the SKU or of the period returns to the country level.
import { createEffect, createMemo, createSignal, For, on, Show, type JSX } from "solid-js";
import { get_geo_hierarchy, get_orders_dt_stats } from "../../../api/commands";
import EChart from "../../../shared/charts/EChart";
import { useDashboard } from "../context";
import { localYesterday } from "../filters";
import HelpPopover from "../kpi/HelpPopover";
import type { HelpEntry } from "../types";
import { geoTitle, levelOf, moreThanTen, moreWarehouses, parentOf } from "./breadcrumb";
import { geoBarOption, geoChartHeight, type GeoEntry, type GeoMode, type GeoResult } from "./geoBarChart";
import { dayPattern, hasOrders, hourPattern, patternBarOption, weekdayPattern, type OrderStats, type PatternData } from "./patternBarChart";
import { PATTERNS_HELP } from "./patternsHelp";
import { PATTERN_PRESETS, patternRange, type PatternPreset } from "./presets";
import styles from "../DashboardTabs.module.css";

export default function PatternsTab() {
  const { state } = useDashboard();
  const kept = state.tabs.patterns;
  const [preset, setPreset] = kept.preset;
  const [period, setPeriod] = kept.period;
  const [stats, setStats] = kept.stats;
  const [geo, setGeo] = kept.geo;
  const [loading, setLoading] = createSignal(false);
  const [breadcrumb, setBreadcrumb] = kept.breadcrumb;
  let request = 0;

  createEffect(
    on([period, () => state.skuId(), breadcrumb], async ([chosen, sku, crumbs]) => {
      if (!chosen.from || !chosen.to) return;
      const next = `${chosen.from}..${chosen.to}:${sku}`;
      const moved = kept.reads.place !== "" && kept.reads.place !== next;
      kept.reads.place = next;
      if (moved && crumbs.length > 0) {
        setBreadcrumb([]);
        return;
      }
      // Back on the tab with the figures of these very choices: nothing to read again.
      const wanted = `${next}/${crumbs.join("/")}`;
      if (kept.reads.shown === wanted) return;
      const ticket = ++request;
      setLoading(true);
      try {
        const [orderStats, geography] = await Promise.all([
          get_orders_dt_stats<OrderStats>(chosen.from, chosen.to, sku),
          get_geo_hierarchy<GeoResult>(chosen.from, chosen.to, sku, levelOf(crumbs), parentOf(crumbs)),
        ]);
        if (ticket !== request) return;
        setStats(orderStats);
        setGeo(geography);
        kept.reads.shown = wanted;
      } catch (error) {
        console.error("[patterns] load failed:", error);
      } finally {
        if (ticket === request) setLoading(false);
      }
    }),
  );

  const choose = (key: PatternPreset) => {
    setPreset(key);
    const range = patternRange(key, localYesterday());
    if (range) setPeriod(range);
  };
  const help = (entry: HelpEntry) => (state.helpMode() ? entry : null);
  const patterns = createMemo(() => {
    const loaded = stats();
    if (!loaded) return null;
    return { hour: hourPattern(loaded.by_hour ?? []), weekday: weekdayPattern(loaded.by_weekday ?? []), day: dayPattern(loaded.by_day_of_month ?? []) };
  });
  const nothingAtAll = () => {
    const shown = patterns();
    const geography = geo();
    return shown !== null && ![shown.hour, shown.weekday, shown.day].some(hasOrders) && !geography?.buckets?.length && !geography?.warehouses?.length;
  };
  const drill = (name: string) => {
    if (geo()?.has_children) setBreadcrumb([...breadcrumb(), name]);
  };

  return (
    <div class={styles.tab}>
      <div class={styles.row} role="group" aria-label="Паттерн за">
        <span>Паттерн за</span>
        <For each={PATTERN_PRESETS}>
          {(entry) => (
            <button type="button" class={preset() === entry.key ? styles.primaryButton : styles.button} aria-pressed={preset() === entry.key} onClick={() => choose(entry.key)}>
              {entry.label}
            </button>
          )}
        </For>
        <Show when={preset() === "custom"}>
          <label class={styles.row}>
            Период от
            <input type="date" class={styles.input} value={period().from} onChange={(event) => setPeriod({ ...period(), from: event.currentTarget.value })} />
          </label>
          <label class={styles.row}>
            Период до
            <input type="date" class={styles.input} value={period().to} onChange={(event) => setPeriod({ ...period(), to: event.currentTarget.value })} />
          </label>
        </Show>
      </div>
      <p class={styles.muted}>
        Данные за: {period().from} — {period().to}
      </p>
      <Show when={!loading()} fallback={<p class={styles.muted}>Загрузка данных...</p>}>
        <Show when={nothingAtAll()}>
          <div class={styles.notice}>
            📊 <b>Нет данных для паттернов и географии.</b> Графики по дню недели, дню месяца и география строятся по таблице заказов (orders), график
            по часу — по таблице финансового отчёта (financial_reports). Синхронизация должна загрузить эти данные за выбранный период — проверить их
            можно на странице «Данные». Синхронизации за один день может оказаться мало.
          </div>
        </Show>
        <Card title="Паттерны продаж по времени" help={help(PATTERNS_HELP.time)}>
          <Show when={patterns()} fallback={<p class={styles.muted}>Нет данных</p>}>
            {(shown) => (
              <div class={styles.columns}>
                <PatternChart title="По часу дня" subtitle="Выкупленные заказы (financial_reports)" data={shown().hour} source="financial_reports.order_dt" />
                <PatternChart title="По дню недели" subtitle="Все заказы (orders)" data={shown().weekday} source="orders.date" />
                <PatternChart title="По дню месяца" subtitle="Все заказы (orders)" data={shown().day} source="orders.date" />
              </div>
            )}
          </Show>
        </Card>
        <div class={styles.columns}>
          <Card title={geoTitle(breadcrumb())} help={help(PATTERNS_HELP.geo)}>
            <Breadcrumb crumbs={breadcrumb()} onChange={setBreadcrumb} />
            <Show
              when={geo()?.buckets?.length}
              fallback={<p class={styles.muted}>Нет данных. После миграции схемы нужен повторный sync финансового отчёта, чтобы заполнить регионы/округа.</p>}
            >
              <GeoChart entries={geo()!.buckets} mode="revenue" clickable={geo()!.has_children} onBarClick={drill} />
              <Show when={moreThanTen(geo()!.total_buckets) > 0}>
                <p class={styles.muted}>+ ещё {moreThanTen(geo()!.total_buckets)}</p>
              </Show>
              <Show when={geo()!.has_children}>
                <p class={styles.muted}>👆 Кликните по бару, чтобы раскрыть</p>
              </Show>
            </Show>
          </Card>
          <Card title="Топ-10 складов WB по заказам" help={help(PATTERNS_HELP.warehouses)}>
            <Show when={geo()?.warehouses?.length} fallback={<p class={styles.muted}>Нет данных</p>}>
              <GeoChart entries={geo()!.warehouses} mode="count" clickable={false} />
              <Show when={moreThanTen(geo()!.total_warehouses) > 0}>
                <p class={styles.muted}>{moreWarehouses(geo()!.total_warehouses)}</p>
              </Show>
            </Show>
          </Card>
        </div>
      </Show>
    </div>
  );
}

function Card(props: { title: string; help: HelpEntry | null; children: JSX.Element }) {
  return (
    <section class={styles.card}>
      <h3 class={styles.cardTitle}>
        <Show when={props.help}>{(entry) => <HelpPopover entry={entry()} inline />}</Show>
        {props.title}
      </h3>
      {props.children}
    </section>
  );
}

function PatternChart(props: { title: string; subtitle: string; data: PatternData; source: string }) {
  const hourly = () => props.source === "financial_reports.order_dt";
  return (
    <div>
      <h4 class={styles.cardTitle}>{props.title}</h4>
      <p class={styles.muted}>{props.subtitle}</p>
      <Show
        when={hasOrders(props.data)}
        fallback={
          <p class={styles.muted}>
            Нет данных. Источник: <code>{props.source}</code>
            {hourly() ? " — требуется финансовый отчёт WB за выбранный период." : " — синхронизируйте заказы WB."}
          </p>
        }
      >
        <EChart option={patternBarOption(props.data)!} height={220} />
      </Show>
    </div>
  );
}

function GeoChart(props: { entries: GeoEntry[]; mode: GeoMode; clickable: boolean; onBarClick?: (name: string) => void }) {
  return (
    <EChart
      option={geoBarOption(props.entries, props.mode, props.clickable)}
      height={geoChartHeight(props.entries.length)}
      onItemClick={(click) => {
        const entry = props.entries[click.dataIndex];
        if (props.clickable && entry) props.onBarClick?.(entry.name);
      }}
    />
  );
}

function Breadcrumb(props: { crumbs: string[]; onChange: (crumbs: string[]) => void }) {
  return (
    <Show when={props.crumbs.length > 0}>
      <div class={styles.row}>
        <button type="button" class={styles.button} onClick={() => props.onChange(props.crumbs.slice(0, -1))}>
          ← Назад
        </button>
        <Show when={props.crumbs.length >= 2}>
          <button type="button" class={styles.button} onClick={() => props.onChange([])}>
            ↑ К странам
          </button>
        </Show>
        <nav class={styles.muted} aria-label="Уровень географии">
          <button type="button" class={styles.linkButton} onClick={() => props.onChange([])}>
            Все страны
          </button>
          <For each={props.crumbs}>
            {(crumb, index) => (
              <>
                {" › "}
                <Show when={index() < props.crumbs.length - 1} fallback={<span>{crumb}</span>}>
                  <button type="button" class={styles.linkButton} onClick={() => props.onChange(props.crumbs.slice(0, index() + 1))}>
                    {crumb}
                  </button>
                </Show>
              </>
            )}
          </For>
        </nav>
      </div>
    </Show>
  );
}
