// The route "/data": a raw browser over five stored tables for a date range, with search, column
// value filters, multi-column sorting, pages of 50 rows, cell-selection statistics and the export
// of the shown table to the connected Google spreadsheet. The metric rows, the largest table, are
// searched, filtered, sorted and paged on the native side (metricPages.ts); the other four are
// loaded for the range and browsed here.
import { createEffect, createMemo, createResource, createSignal, For, on, onCleanup, onMount, Show } from "solid-js";
import { createStore } from "solid-js/store";
import {
  export_to_google_sheets,
  get_analytics,
  get_campaign_stats,
  get_dashboard_frame,
  get_stocks_products,
  get_stocks_sizes_offices,
} from "../../api/commands";
import { activeFilterCount, distinctValues, passingRows, searchTexts, toggleFilterValue, valueLabel, type ColumnFilters } from "./filters";
import { createMetricPages } from "./metricPages";
import { pageButtons, pageCount, pageSlice } from "./paging";
import { clickCell, NO_SELECTION, selectionStats, statsParts, type CellSelection } from "./selection";
import { clickHeader, DEFAULT_SORT, sortedOrder, sortMark, type SortKey } from "./sort";
import { tableOf, TABLES, type Column, type DataRow, type TableKey } from "./tables";
import { errorText, withErrorPrefix } from "../../shared/errorPrefix";
import styles from "./DataPage.module.css";

interface FrameAnswer {
  date_range?: { min?: string | null; max?: string | null } | null;
}

interface OpenFilter {
  column: string;
  left: number;
  top: number;
}

export default function DataPage() {
  const [table, setTable] = createSignal<TableKey>("normalized_metrics");
  const [data, setData] = createStore<Record<TableKey, DataRow[]>>({
    normalized_metrics: [],
    campaign_stats: [],
    stocks_products: [],
    stocks_sizes_offices: [],
    analytics: [],
  });
  const [loading, setLoading] = createSignal(true);
  const [error, setError] = createSignal("");
  const [dateFrom, setDateFrom] = createSignal("");
  const [dateTo, setDateTo] = createSignal("");
  const [range, setRange] = createSignal({ min: "", max: "" });
  const [search, setSearch] = createSignal("");
  const [sort, setSort] = createSignal<SortKey[]>(DEFAULT_SORT);
  const [page, setPage] = createSignal(1);
  const [filters, setFilters] = createSignal<ColumnFilters>({});
  const [openFilter, setOpenFilter] = createSignal<OpenFilter | null>(null);
  const [exporting, setExporting] = createSignal(false);
  const [exportMessage, setExportMessage] = createSignal("");
  const [selection, setSelection] = createSignal<CellSelection>(NO_SELECTION);
  /** The period the tables were loaded for; none on an empty vault. */
  const [period, setPeriod] = createSignal<{ from: string; to: string } | null>(null);
  const metrics = createMetricPages();

  const definition = () => tableOf(table());
  const native = () => table() === "normalized_metrics";
  const rows = () => data[table()];
  const haystacks = createMemo(() => searchTexts(definition(), rows()));
  const order = createMemo(() => sortedOrder(definition(), rows(), sort()));
  const shown = createMemo(() => passingRows(rows(), haystacks(), order(), search(), filters()));
  const shownCount = () => (native() ? metrics.counts().shown : shown().length);
  const tabCount = (key: TableKey) => (key === "normalized_metrics" ? metrics.counts().loaded : data[key].length);
  const currentPage = () => (native() ? metrics.page() : page());
  const pages = () => pageCount(shownCount());
  const pageRows = createMemo(() => (native() ? metrics.rows() : pageSlice(shown(), page())));
  // The sort and the filters belong to the table shown: while another is, the metric rows keep the
  // table's first order, as a switch back to them sets it.
  const viewOf = (loaded: { from: string; to: string }) =>
    native() ? { ...loaded, search: search(), filters: filters(), sort: sort() } : { ...loaded, search: search(), filters: {}, sort: DEFAULT_SORT };

  // The metric rows follow the search, the filters and the sort while their tab is shown.
  createEffect(
    on([native, period, search, filters, sort], ([shownNow, loaded]) => {
      if (shownNow && loaded) void metrics.show(viewOf(loaded)).catch((failure) => setError(errorText(failure)));
    }),
  );

  const load = async (withDates: boolean) => {
    setLoading(true);
    setError("");
    try {
      const from = withDates ? dateFrom() : "";
      const to = withDates ? dateTo() : "";
      const answer = await get_dashboard_frame<FrameAnswer>();
      const min = answer.date_range?.min ?? "";
      const max = answer.date_range?.max ?? "";
      setRange({ min, max });
      if (!dateFrom() && min) setDateFrom(min);
      if (!dateTo() && max) setDateTo(max);
      const periodFrom = from || min;
      const periodTo = to || max;
      if (periodFrom && periodTo) {
        const loaded = { from: periodFrom, to: periodTo };
        const [, campaigns, stocks, offices, analytics] = await Promise.all([
          metrics.show(viewOf(loaded), true),
          get_campaign_stats<DataRow[]>(periodFrom, periodTo),
          get_stocks_products<DataRow[]>(periodFrom, periodTo),
          get_stocks_sizes_offices<DataRow[]>(periodFrom, periodTo),
          get_analytics<DataRow[]>(periodFrom, periodTo),
        ]);
        setData({ campaign_stats: campaigns, stocks_products: stocks, stocks_sizes_offices: offices, analytics });
        setPeriod(loaded);
      } else {
        metrics.clear();
        setPeriod(null);
      }
      setPage(1);
    } catch (failure) {
      setError(errorText(failure));
    } finally {
      setLoading(false);
    }
  };

  const reset = () => {
    setDateFrom(range().min);
    setDateTo(range().max);
    setSearch("");
    setFilters({});
    setOpenFilter(null);
    void load(false);
  };

  const switchTable = (key: TableKey) => {
    setTable(key);
    setSort(DEFAULT_SORT);
    setFilters({});
    setOpenFilter(null);
    setSelection(NO_SELECTION);
    setPage(1);
  };

  const exportTable = async () => {
    const key = table();
    setExporting(true);
    try {
      await export_to_google_sheets(key);
      setExportMessage(`Данные "${key}" экспортированы в Google Sheets`);
    } catch (failure) {
      setExportMessage(withErrorPrefix("Ошибка: ", errorText(failure)));
    } finally {
      setExporting(false);
    }
  };

  const closeFilter = () => setOpenFilter(null);
  onMount(() => {
    void load(false);
    document.addEventListener("click", closeFilter);
  });
  onCleanup(() => document.removeEventListener("click", closeFilter));

  const toggleFilterList = (column: string, button: HTMLElement) => {
    if (openFilter()?.column === column) return closeFilter();
    const rect = button.getBoundingClientRect();
    setOpenFilter({ column, left: rect.left, top: rect.bottom + 4 });
  };

  const goToPage = (number: number) => {
    if (native()) void metrics.goTo(number).catch((failure) => setError(errorText(failure)));
    else setPage(number);
    setSelection(NO_SELECTION);
  };

  /** The open value list's values: of all loaded rows, or the metric column's in the loaded period. */
  const [listValues] = createResource(
    () => {
      const open = openFilter();
      return open ? { column: open.column, native: native(), period: period() } : null;
    },
    async (shownList) => {
      if (!shownList.native) return distinctValues(rows(), shownList.column);
      if (!shownList.period) return [];
      return (await metrics.columnValues(shownList.period.from, shownList.period.to, shownList.column)).values;
    },
  );

  const stats = () => statsParts(selectionStats(selection(), pageRows()));
  const filterCount = () => activeFilterCount(filters());

  const cellClass = (column: Column, position: number) => {
    const current = selection();
    if (!current.rows.has(position)) return undefined;
    return current.column === column.field ? styles.cellSelected : styles.rowHighlight;
  };

  return (
    <div class={styles.page}>
      <header class={styles.header}>
        <h1 class={styles.title}>Данные</h1>
        <button type="button" class={styles.primaryButton} disabled={exporting()} onClick={() => void exportTable()}>
          {exporting() ? "Экспорт..." : "Экспорт в Google Sheets"}
        </button>
      </header>
      <Show when={exportMessage()}>
        <div class={exportMessage().startsWith("Ошибка") ? styles.exportError : styles.exportSuccess}>{exportMessage()}</div>
      </Show>

      <div class={styles.tabs} role="tablist">
        <For each={TABLES}>
          {(entry) => (
            <button
              type="button"
              role="tab"
              aria-selected={table() === entry.key}
              class={table() === entry.key ? styles.tabActive : styles.tab}
              onClick={() => switchTable(entry.key)}
            >
              {entry.label} <span class={styles.tabCount}>{tabCount(entry.key)}</span>
            </button>
          )}
        </For>
      </div>

      <div class={styles.filterBar}>
        <label class={styles.field}>
          Дата от
          <input type="date" class={styles.input} value={dateFrom()} onInput={(event) => setDateFrom(event.currentTarget.value)} />
        </label>
        <label class={styles.field}>
          Дата до
          <input type="date" class={styles.input} value={dateTo()} onInput={(event) => setDateTo(event.currentTarget.value)} />
        </label>
        <label class={styles.field}>
          Поиск
          <input
            class={styles.input}
            placeholder="Название, SKU..."
            value={search()}
            onInput={(event) => {
              setSearch(event.currentTarget.value);
              setPage(1);
            }}
          />
        </label>
        <button type="button" class={styles.primaryButton} onClick={() => void load(true)}>
          Применить
        </button>
        <button type="button" class={styles.button} onClick={reset}>
          Сбросить {filterCount() > 0 ? `(${filterCount()})` : ""}
        </button>
      </div>
      <p class={styles.hint}>Shift+Click по заголовку — мульти-сортировка · ▾ — фильтр колонки</p>

      <Show when={selection().rows.size > 0}>
        <div class={styles.selectionPanel}>
          <For each={stats()}>{(part, index) => <span>{index() > 0 ? `| ${part}` : part}</span>}</For>
          <button type="button" class={styles.iconButton} title="Сбросить выделение" onClick={() => setSelection(NO_SELECTION)}>
            ✕
          </button>
        </div>
      </Show>

      <Show when={!loading()} fallback={<p class={styles.muted}>Загрузка данных...</p>}>
        <Show when={!error()} fallback={<p class={styles.error}>{error()}</p>}>
          <p class={styles.footer}>
            Записей: {shownCount()} | Страница {currentPage()} / {pages()}
          </p>
          <div class={styles.tableScroll}>
            <table class={styles.table}>
              <thead>
                <tr>
                  <For each={definition().columns}>
                    {(column) => (
                      <th>
                        <span
                          class={styles.sortable}
                          title="Click to sort. Shift+Click for multi-column."
                          onClick={(event) => {
                            setSort(clickHeader(sort(), column.field, event.shiftKey));
                            setPage(1);
                          }}
                        >
                          {column.label}
                          {sortMark(sort(), column.field)}
                        </span>
                        <button
                          type="button"
                          title="Filter"
                          class={(filters()[column.field]?.size ?? 0) > 0 ? styles.filterButtonActive : styles.filterButton}
                          on:click={(event) => {
                            event.stopPropagation();
                            toggleFilterList(column.field, event.currentTarget);
                          }}
                        >
                          ▾
                        </button>
                      </th>
                    )}
                  </For>
                </tr>
              </thead>
              <tbody>
                <For each={pageRows()}>
                  {(row, position) => (
                    <tr>
                      <For each={definition().columns}>
                        {(column) => (
                          <td
                            class={cellClass(column, position())}
                            onClick={(event) =>
                              setSelection(
                                clickCell(selection(), column.field, position(), {
                                  ctrl: event.ctrlKey || event.metaKey,
                                  shift: event.shiftKey,
                                }),
                              )
                            }
                          >
                            {column.format(row)}
                          </td>
                        )}
                      </For>
                    </tr>
                  )}
                </For>
              </tbody>
            </table>
          </div>
          <Show when={shownCount() === 0}>
            <p class={styles.muted}>Нет данных. Выполните синхронизацию на странице "Синхронизация".</p>
          </Show>
          <Show when={pages() > 1}>
            <nav class={styles.pagination}>
              <button type="button" class={styles.button} disabled={currentPage() === 1} onClick={() => goToPage(currentPage() - 1)}>
                « Назад
              </button>
              <For each={pageButtons(currentPage(), pages())}>
                {(button) =>
                  button === "..." ? (
                    <span class={styles.gap}>...</span>
                  ) : (
                    <button type="button" class={button === currentPage() ? styles.pageActive : styles.button} onClick={() => goToPage(button)}>
                      {button}
                    </button>
                  )
                }
              </For>
              <button type="button" class={styles.button} disabled={currentPage() === pages()} onClick={() => goToPage(currentPage() + 1)}>
                Вперёд »
              </button>
            </nav>
          </Show>
        </Show>
      </Show>

      <Show when={openFilter()}>
        {(open) => (
          <div
            class={styles.valueList}
            role="dialog"
            aria-label="Фильтр колонки"
            style={{ left: `${open().left}px`, top: `${open().top}px` }}
            on:click={(event) => event.stopPropagation()}
          >
            <div class={styles.valueListHeader}>
              <button
                type="button"
                class={styles.linkButton}
                onClick={() => {
                  setFilters({ ...filters(), [open().column]: new Set<string>() });
                  closeFilter();
                }}
              >
                Сбросить
              </button>
              <button type="button" class={styles.iconButton} onClick={closeFilter}>
                ✕
              </button>
            </div>
            <For each={listValues() ?? []}>
              {(value) => (
                <label class={styles.valueItem}>
                  <input
                    type="checkbox"
                    checked={filters()[open().column]?.has(value) ?? false}
                    onChange={() => {
                      setFilters(toggleFilterValue(filters(), open().column, value));
                      setPage(1);
                    }}
                  />
                  {valueLabel(value)}
                </label>
              )}
            </For>
          </div>
        )}
      </Show>
    </div>
  );
}
