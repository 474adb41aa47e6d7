// The tab "Склад": five stock cards, the supply-planning table with its explanations (drawn a
// window of rows at a time), the distribution over warehouses and sizes, and the one-request live refresh of that distribution.
import { createMemo, For, Show } from "solid-js";
import { get_warehouse_distribution_live } from "../../../api/commands";
import WindowedTable from "../../../shared/WindowedTable";
import { useDashboard } from "../context";
import StatCard from "../StatCard";
import HelpPopover from "../kpi/HelpPopover";
import SortHeader from "../SortHeader";
import { sortedRows } from "../tableSort";
import type { StockRow } from "../types";
import ProductStockMatrix from "./ProductStockMatrix";
import { asReport, refreshErrorText, type StockDistribution } from "./distribution";
import { useNoRecentOrders } from "./recentOrders";
import { STOCK_HELP } from "./stockHelp";
import { buyoutCell, shownAverageDays, STOCK_COLUMNS, stockCells, stockStatus, stockSummary } from "./stockRows";
import { supplyExplanation } from "./supplyExplanation";
import WarehouseStockTable from "./WarehouseStockTable";
import styles from "../DashboardTabs.module.css";

const REFRESH_TITLE =
  "Обновить остатки по складам ОДНИМ запросом к WB (актуально на сейчас). Детализацию до артикула/размера обновляет «Обновить остатки по складам» в Логистике.";

export default function StockTab() {
  const { state } = useDashboard();
  const [view, setView] = state.tabs.stock.view;
  const [live, setLive] = state.tabs.stock.live;
  const [refreshing, setRefreshing] = state.tabs.stock.refreshing;
  const [refreshError, setRefreshError] = state.tabs.stock.refreshError;
  const summary = createMemo(() => stockSummary(state.stocksYesterday(), state.skuId(), state.planning().safetyDays));
  const report = () => live() ?? asReport(state.stockDistribution());
  const help = (entry: (typeof STOCK_HELP)[keyof typeof STOCK_HELP]) => (state.helpMode() ? entry : null);
  const noOrders = useNoRecentOrders(() => summary().rows.length > 0 && !summary().hasSales);

  const refresh = async () => {
    setRefreshing(true);
    setRefreshError("");
    try {
      setLive(asReport(await get_warehouse_distribution_live(false)));
    } catch (error) {
      setRefreshError(refreshErrorText(error));
    } finally {
      setRefreshing(false);
    }
  };

  return (
    <div class={styles.tab}>
      <p class={styles.muted}>
        Данные на {summary().snapshotDate || "—"} (последний снимок остатков) · Формулы используют константы из Настройки → Константы
        (логистический лидтайм, горизонт, страховой запас).
      </p>
      <Show when={summary().rows.length > 0} fallback={<p>Нет данных об остатках. Выполните синхронизацию на странице «Синхронизация».</p>}>
        <Show when={noOrders()}>
          <div class={styles.notice}>
            ⚠️ <b>Остатки загружены, но нет данных о заказах за последние 30 дней.</b> Формулы планирования (orders_per_day, days_left,
            days_till_order, supply_plan) считаются по таблице заказов — выполните синхронизацию за 30 дней или больше.
          </div>
        </Show>
        <div class={styles.columns}>
          <StatCard title="Товаров на складе" value={summary().inStock} unit="SKU" help={help(STOCK_HELP.inStock)} />
          <StatCard title="Капитализация склада" value={summary().stockValue} unit="руб" help={help(STOCK_HELP.value)} />
          <StatCard title="Средн. дни остатка" value={shownAverageDays(summary().averageDays)} unit="дн" help={help(STOCK_HELP.days)} />
          <StatCard title="Требует заказа" value={summary().toReorder} unit="SKU" colored help={help(STOCK_HELP.reorder)} />
          <Show when={report()}>
            {(shown) => (
              <StatCard
                title="Складов задействовано"
                value={shown().warehouses_with_stock}
                unit={`из ${shown().warehouses_total}`}
                help={help(STOCK_HELP.warehouses)}
              />
            )}
          </Show>
        </div>
        <section class={styles.card}>
          <div class={styles.row}>
            <h3 class={styles.cardTitle}>
              <Show when={help(view() === "by_sku" ? STOCK_HELP.bySku : STOCK_HELP.byWarehouse)}>{(entry) => <HelpPopover entry={entry()} inline />}</Show>
              {view() === "by_sku" ? "Остатки и supply-planning" : "Сток по складам"}
            </h3>
            <button
              type="button"
              class={live() ? styles.primaryButton : styles.button}
              title={REFRESH_TITLE}
              disabled={refreshing()}
              style={{ opacity: refreshing() ? 0.6 : 1 }}
              onClick={() => void refresh()}
            >
              {refreshing() ? "Обновляю…" : live() ? "🔄 Актуально сейчас" : "🔄 Актуально (1 запрос)"}
            </button>
            <Show when={report()}>
              <div class={styles.row} role="group" aria-label="Вид">
                <button type="button" class={view() === "by_sku" ? styles.primaryButton : styles.button} onClick={() => setView("by_sku")}>
                  По товарам
                </button>
                <button type="button" class={view() === "by_warehouse" ? styles.primaryButton : styles.button} onClick={() => setView("by_warehouse")}>
                  По складам
                </button>
              </div>
            </Show>
          </div>
          <Show when={refreshError()}>
            <p class={styles.errorBox}>{refreshError()}</p>
          </Show>
          <Show
            when={view() === "by_sku"}
            fallback={<Show when={report()} fallback={<p class={styles.muted}>Нет данных об остатках по складам.</p>}>{(shown) => <WarehouseStockTable report={shown()} />}</Show>}
          >
            <Show when={help(STOCK_HELP.table)}>{(entry) => <HelpPopover entry={entry()} inline />}</Show>
            <PlanningTable rows={summary().rows} report={report()} />
          </Show>
        </section>
      </Show>
    </div>
  );
}

// A thousand products' rows are drawn a window at a time.
function PlanningTable(props: { rows: StockRow[]; report: StockDistribution | null }) {
  const { state } = useDashboard();
  const [sort, setSort] = state.tabs.stock.sort;
  const [expanded, setExpanded] = state.tabs.stock.expanded;
  const rows = createMemo(() => sortedRows(props.rows, sort(), (row, key) => row[key]));
  const expandedRow = () => props.rows.find((row) => row.nm_id === expanded());
  const open = (row: StockRow) => expanded() === row.nm_id;
  return (
    <>
      <WindowedTable
        class={styles.table}
        rows={rows()}
        rowClass={(row) => (open(row) ? styles.selected : undefined)}
        rowTitle="Клик — показать «где лежит» (склад × размер) под таблицей"
        onRowClick={(row) => setExpanded(open(row) ? null : row.nm_id)}
        head={
          <tr>
            <th title="Раскрыть: где лежит (склад × размер)" />
            <For each={STOCK_COLUMNS}>
              {(column) => (
                <SortHeader header={column.header} sortKey={column.key} sort={sort()} onSort={setSort} firstDescending={false} title={column.title} />
              )}
            </For>
          </tr>
        }
        cells={(row) => <PlanningCells row={row} open={open(row)} />}
      />
      <Show when={expandedRow()}>
        {(row) => <ProductStockMatrix nmId={row().nm_id} name={row().product_name || String(row().nm_id)} report={props.report} />}
      </Show>
    </>
  );
}

function PlanningCells(props: { row: StockRow; open: boolean }) {
  const { state } = useDashboard();
  const row = props.row;
  const status = () => stockStatus(row, state.planning().safetyDays);
  const buyout = buyoutCell(row.buyout_rate_30d);
  const cells = stockCells(row);
  return (
    <>
      <td style={{ transform: props.open ? "rotate(90deg)" : undefined }}>▶</td>
      <td title={status().title} style={{ color: status().color }}>
        {status().icon}
      </td>
      <td>{row.nm_id}</td>
      <td class={styles.textCell} title={row.product_name || "—"}>
        {row.product_name || "—"}
      </td>
      <td>{cells.stock}</td>
      <td>{cells.ordersPerDay}</td>
      <td title={buyout.title} style={{ color: buyout.color }}>
        {buyout.label}
      </td>
      <td>{cells.daysLeft}</td>
      <td>{cells.daysTillOrder}</td>
      <td
        title={row.orders_per_day > 0 ? supplyExplanation(row, state.planning().leadTimeDays, state.planning().horizonDays) : undefined}
        style={{ "font-weight": row.orders_per_day > 0 && row.supply_plan > 0 ? "bold" : undefined }}
      >
        {cells.supplyPlan}
        {row.orders_per_day > 0 ? " ⓘ" : ""}
      </td>
    </>
  );
}
