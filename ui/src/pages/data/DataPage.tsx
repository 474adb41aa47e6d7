// The route "/data": a raw browser over five stored tables for a date range, with search, column
// value filters, multi-column sorting, pages of 50 rows, cell-selection statistics and the export
// of the shown table to the connected Google spreadsheet. Every table is searched, filtered, sorted
// and paged on the native side (tablePages.ts); the page holds the rows of the page it shows.
import { batch, createEffect, createMemo, createResource, createSignal, For, on, onCleanup, onMount, Show } from "solid-js";
import { export_to_google_sheets, get_dashboard_frame } from "../../api/commands";
import { activeFilterCount, toggleFilterValue, valueLabel, type ColumnFilters } from "./filters";
import { pageButtons, pageCount } from "./paging";
import { clickCell, NO_SELECTION, selectionStats, statsParts, type CellSelection } from "./selection";
import { clickHeader, DEFAULT_SORT, sortMark, type SortKey } from "./sort";
import { createTablePages, type TablePages } from "./tablePages";
import { tableOf, TABLES, type Column, type TableKey } from "./tables";
import { errorText, withErrorPrefix } from "../../shared/errorPrefix";
import styles from "./DataPage.module.css";

interface FrameAnswer {
  date_range?: { min?: string | null; max?: string | null } | null;
}

/** How long the typing of a search pauses before it is asked for. */
const SEARCH_PAUSE_MS = 300;

interface OpenFilter {
  column: string;
  left: number;
  top: number;
}

export default function DataPage() {
  const [table, setTable] = createSignal<TableKey>("normalized_metrics");
  const [loading, setLoading] = createSignal(true);
  const [error, setError] = createSignal("");
  const [dateFrom, setDateFrom] = createSignal("");
  const [dateTo, setDateTo] = createSignal("");
  const [range, setRange] = createSignal({ min: "", max: "" });
  const [search, setSearch] = createSignal("");
  const [sort, setSort] = createSignal<SortKey[]>(DEFAULT_SORT);
  const [filters, setFilters] = createSignal<ColumnFilters>({});
  const [openFilter, setOpenFilter] = createSignal<OpenFilter | null>(null);
  const [exporting, setExporting] = createSignal(false);
  const [exportMessage, setExportMessage] = createSignal("");
  const [selection, setSelection] = createSignal<CellSelection>(NO_SELECTION);
  /** The period the tables were loaded for; none on an empty vault. */
  const [period, setPeriod] = createSignal<{ from: string; to: string } | null>(null);
  const pagers = Object.fromEntries(TABLES.map((entry) => [entry.key, createTablePages(entry.key)])) as Record<TableKey, TablePages>;

  const definition = () => tableOf(table());
  const pager = () => pagers[table()];
  const shownCount = () => pager().counts().shown;
  const tabCount = (key: TableKey) => pagers[key].counts().loaded;
  const currentPage = () => pager().page();
  const pages = () => pageCount(shownCount());
  const pageRows = createMemo(() => pager().rows());
  const viewOf = (loaded: { from: string; to: string }) => ({ ...loaded, search: search(), filters: filters(), sort: sort() });

  // The table shown follows the search, the filters and the sort.
  createEffect(
    on([table, period, search, filters, sort], ([, loaded]) => {
      if (loaded) void pager().show(viewOf(loaded)).catch((failure) => setError(errorText(failure)));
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
        // The other tables' tabs count their rows meanwhile; a failed count leaves its tab's as it was.
        for (const entry of TABLES) {
          if (entry.key !== table()) void pagers[entry.key].countOnly(periodFrom, periodTo).catch(() => {});
        }
        await pager().show(viewOf(loaded), true);
        setPeriod(loaded);
      } else {
        for (const entry of TABLES) pagers[entry.key].clear();
        setPeriod(null);
      }
    } catch (failure) {
      setError(errorText(failure));
    } finally {
      setLoading(false);
    }
  };

  // The search is asked for once the typing pauses, not at every keystroke.
  let typing: ReturnType<typeof setTimeout> | undefined;
  const typeSearch = (text: string) => {
    clearTimeout(typing);
    typing = setTimeout(() => setSearch(text), SEARCH_PAUSE_MS);
  };
  onCleanup(() => clearTimeout(typing));

  const reset = () => {
    clearTimeout(typing);
    setDateFrom(range().min);
    setDateTo(range().max);
    setSearch("");
    setFilters({});
    setOpenFilter(null);
    void load(false);
  };

  // The sort and the filters of the table left go with it, in one change: no read asks the table
  // shown for another's columns.
  const switchTable = (key: TableKey) =>
    batch(() => {
      setTable(key);
      setSort(DEFAULT_SORT);
      setFilters({});
      setOpenFilter(null);
      setSelection(NO_SELECTION);
    });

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
    void pager()
      .goTo(number)
      .catch((failure) => setError(errorText(failure)));
    setSelection(NO_SELECTION);
  };

  /** The open value list's values: the column's in the loaded period. */
  const [listValues] = createResource(
    () => {
      const open = openFilter();
      return open ? { column: open.column, pager: pager(), period: period() } : null;
    },
    async (shownList) => {
      if (!shownList.period) return [];
      return (await shownList.pager.columnValues(shownList.period.from, shownList.period.to, shownList.column)).values;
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
            onInput={(event) => typeSearch(event.currentTarget.value)}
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
                          onClick={(event) => setSort(clickHeader(sort(), column.field, event.shiftKey))}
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
                    onChange={() => setFilters(toggleFilterValue(filters(), open().column, value))}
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
