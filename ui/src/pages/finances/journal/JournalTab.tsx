// The tab "Журнал": the operations matching the filters, counted, summed and paged by the native
// side, with inline and bulk categorisation, deletion and the operation editor.
import { createSignal, For, onMount, Show } from "solid-js";
import { createStore } from "solid-js/store";
import {
  dds_delete_transaction,
  dds_get_accounts,
  dds_get_categories,
  dds_get_counterparties,
  dds_save_transaction,
} from "../../../api/commands";
import controls from "../../../shared/controls.module.css";
import CountedPager from "../../../shared/CountedPager";
import CategorySelect from "../shared/CategorySelect";
import { ChoiceSelect, IdSelect } from "../shared/Choice";
import { ErrorLine } from "../shared/Modal";
import { DIRECTION_BADGES, OPERATION_LABELS, signedAmount } from "../shared/directions";
import type { DdsAccountRow, DdsCategoryRow, DdsCounterpartyRow, DdsTransactionRow, FlowType } from "../shared/types";
import { EMPTY_INPUTS, journalSummary, transactionFilter, type FilterInputs } from "./filters";
import { createJournalPages } from "./journalPages";
import { pageAllSelected, pageCount, toggleOne, togglePage } from "./paging";
import TransactionEditor from "./TransactionEditor";
import shared from "../shared/finance.module.css";
import styles from "./journal.module.css";

const AMOUNT_TONES: Record<string, string> = { income: shared.income, expense: shared.expense, transfer: shared.transfer };

export default function JournalTab() {
  const [accounts, setAccounts] = createSignal<DdsAccountRow[]>([]);
  const [categories, setCategories] = createSignal<DdsCategoryRow[]>([]);
  const [counterparties, setCounterparties] = createSignal<DdsCounterpartyRow[]>([]);
  const [inputs, setInputs] = createStore<FilterInputs>({ ...EMPTY_INPUTS });
  const pages = createJournalPages();
  const [selected, setSelected] = createSignal<ReadonlySet<number>>(new Set());
  const [bulkOpen, setBulkOpen] = createSignal(false);
  const [bulkCategory, setBulkCategory] = createSignal<number | null>(null);
  const [editing, setEditing] = createSignal<{ row: DdsTransactionRow | null } | null>(null);
  const [loading, setLoading] = createSignal(false);
  const [error, setError] = createSignal<string | null>(null);

  const load = async () => {
    setLoading(true);
    try {
      if (!(await pages.show(transactionFilter(inputs)))) return;
      setSelected(new Set<number>());
      setError(null);
    } catch (failure) {
      setError(String(failure));
    } finally {
      setLoading(false);
    }
  };

  onMount(async () => {
    try {
      const [accountRows, categoryRows, counterpartyRows] = await Promise.all([
        dds_get_accounts<DdsAccountRow[]>(),
        dds_get_categories<DdsCategoryRow[]>(),
        dds_get_counterparties<DdsCounterpartyRow[]>(),
      ]);
      setAccounts(accountRows);
      setCategories(categoryRows);
      setCounterparties(counterpartyRows);
    } catch (failure) {
      setError(String(failure));
      return;
    }
    await load();
  });

  const summary = () => journalSummary(pages.totals());
  const pageTotal = () => pageCount(pages.totals().count);
  const shown = pages.rows;
  const shownIds = () => shown().map((row) => row.id);

  const turn = async (step: 1 | -1) => {
    try {
      await pages.turn(step);
    } catch (failure) {
      setError(String(failure));
    }
  };

  /** Saves rows one after another; the first failure stops the run, shows, and skips the reload. */
  const saveRows = async (changed: DdsTransactionRow[]): Promise<boolean> => {
    try {
      for (const row of changed) await dds_save_transaction(row);
    } catch (failure) {
      setError(String(failure));
      return false;
    }
    await load();
    return true;
  };

  const recategorise = (row: DdsTransactionRow, categoryId: number | null) => void saveRows([{ ...row, category_id: categoryId }]);

  const applyBulk = async () => {
    const categoryId = bulkCategory();
    if (categoryId !== null) {
      const chosen = pages.rowsOf(selected());
      if (!(await saveRows(chosen.map((row) => ({ ...row, category_id: categoryId }))))) return;
    }
    setBulkOpen(false);
    setBulkCategory(null);
  };

  /** Deletes one after another; a failure stops the run and shows, and the list reloads either way. */
  const deleteIds = async (ids: number[]) => {
    let failure: string | null = null;
    for (const id of ids) {
      try {
        await dds_delete_transaction(id);
      } catch (reason) {
        failure = String(reason);
        break;
      }
    }
    await load();
    if (failure !== null) setError(failure);
  };

  const deleteOne = (id: number) => {
    if (window.confirm("Удалить операцию?")) void deleteIds([id]);
  };
  const deleteSelected = () => {
    const ids = [...selected()];
    if (window.confirm(`Удалить выбранные операции (${ids.length})?`)) void deleteIds(ids);
  };

  const reset = () => {
    setInputs({ ...EMPTY_INPUTS });
    void load();
  };

  const filterInput = (key: keyof FilterInputs) => ({
    value: inputs[key],
    onInput: (event: { currentTarget: HTMLInputElement }) => setInputs(key, event.currentTarget.value),
  });
  const filterId = (key: "accountId" | "categoryId" | "counterpartyId") => ({
    get value() {
      return inputs[key] === "" ? null : Number(inputs[key]);
    },
    onChange: (id: number | null) => setInputs(key, id === null ? "" : String(id)),
  });

  return (
    <div class={styles.journal}>
      <div class={shared.sectionHeader}>
        <h3 class={shared.sectionTitle}>Журнал операций</h3>
        <button type="button" class={controls.primaryButton} onClick={() => setEditing({ row: null })}>
          + Добавить операцию
        </button>
      </div>

      <div class={styles.filters}>
        <label>
          С даты
          <input type="date" {...filterInput("dateFrom")} />
        </label>
        <label>
          По дату
          <input type="date" {...filterInput("dateTo")} />
        </label>
        <label>
          Направление
          <ChoiceSelect labels={OPERATION_LABELS} empty="Все" value={inputs.direction} onChange={(value) => setInputs("direction", value)} />
        </label>
        <label>
          Счёт
          <IdSelect items={accounts()} empty="Все" {...filterId("accountId")} />
        </label>
        <label>
          Категория
          <CategorySelect categories={categories()} placeholder="Все" {...filterId("categoryId")} />
        </label>
        <label>
          Контрагент
          <IdSelect items={counterparties()} empty="Все" {...filterId("counterpartyId")} />
        </label>
        <label>
          Поиск
          <input type="text" placeholder="по назначению / контрагенту" {...filterInput("search")} />
        </label>
        <button type="button" class={controls.button} onClick={() => void load()}>
          Применить
        </button>
        <button type="button" class={controls.button} onClick={reset}>
          Сброс
        </button>
      </div>

      <div class={styles.summary} data-testid="journal-summary">
        <span>
          Операций <b>{summary().count}</b>
        </span>
        <span>
          Поступления <b class={shared.income}>{`${signedAmount("income", summary().income)} ₽`}</b>
        </span>
        <span>
          Списания <b class={shared.expense}>{`${signedAmount("expense", summary().expense)} ₽`}</b>
        </span>
        <span>
          Сальдо{" "}
          <b class={summary().balance >= 0 ? shared.income : shared.expense}>
            {`${signedAmount(summary().balance >= 0 ? "income" : "expense", summary().balance)} ₽`}
          </b>
        </span>
      </div>

      <Show when={selected().size > 0}>
        <div class={styles.bulkBar}>
          <span>{`Выбрано: ${selected().size}`}</span>
          <Show
            when={bulkOpen()}
            fallback={
              <button type="button" class={controls.button} onClick={() => setBulkOpen(true)}>
                Категоризировать
              </button>
            }
          >
            <CategorySelect categories={categories()} value={bulkCategory()} placeholder="Выберите категорию" label="Категория для выбранных" onChange={setBulkCategory} />
            <button type="button" class={controls.primaryButton} disabled={bulkCategory() === null} onClick={() => void applyBulk()}>
              Применить
            </button>
            <button
              type="button"
              class={controls.button}
              onClick={() => {
                setBulkOpen(false);
                setBulkCategory(null);
              }}
            >
              Отмена
            </button>
          </Show>
          <button type="button" class={`${controls.button} ${shared.dangerButton}`} onClick={deleteSelected}>
            Удалить
          </button>
          <button type="button" class={controls.button} onClick={() => setSelected(new Set<number>())}>
            Сбросить выбор
          </button>
        </div>
      </Show>

      <ErrorLine text={error()} />

      <div class={styles.tableScroll}>
        <table class={shared.table}>
          <thead>
            <tr>
              <th>
                <input
                  type="checkbox"
                  aria-label="Выбрать страницу"
                  checked={pageAllSelected(shownIds(), selected())}
                  onChange={() => setSelected(togglePage(shownIds(), selected()))}
                />
              </th>
              <th>Дата</th>
              <th>Тип</th>
              <th class={shared.number}>Сумма, ₽</th>
              <th>Категория</th>
              <th>Контрагент</th>
              <th>Счёт</th>
              <th>Назначение</th>
              <th>Действия</th>
            </tr>
          </thead>
          <tbody>
            <For each={shown()}>
              {(row) => (
                <tr data-testid="journal-row">
                  <td>
                    <input
                      type="checkbox"
                      aria-label={`Выбрать операцию ${row.id}`}
                      checked={selected().has(row.id)}
                      onChange={() => setSelected(toggleOne(row.id, selected()))}
                    />
                  </td>
                  <td>{row.date}</td>
                  <td>
                    <span class={shared.badge}>{DIRECTION_BADGES[row.direction] ?? row.direction}</span>
                  </td>
                  <td class={`${shared.number} ${AMOUNT_TONES[row.direction] ?? ""}`}>{signedAmount(row.direction, row.amount)}</td>
                  <td>
                    <CategorySelect
                      categories={categories()}
                      value={row.category_id}
                      flow={row.direction as FlowType}
                      label="Категория операции"
                      onChange={(id) => recategorise(row, id)}
                    />
                  </td>
                  <td>{row.counterparty_name || "—"}</td>
                  <td>
                    <Show when={row.direction === "transfer" && row.to_account_id !== null} fallback={row.account_name || "—"}>
                      {row.account_name || "—"}
                      <span class={shared.muted}> → </span>
                      {row.to_account_name}
                    </Show>
                  </td>
                  <td>
                    <span class={shared.cut} title={row.description ?? ""}>
                      {row.description || "—"}
                    </span>
                  </td>
                  <td>
                    <div class={shared.rowButtons}>
                      <button type="button" class={shared.linkButton} onClick={() => setEditing({ row })}>
                        Изменить
                      </button>
                      <button type="button" class={`${shared.linkButton} ${shared.dangerButton}`} onClick={() => deleteOne(row.id)}>
                        Удалить
                      </button>
                    </div>
                  </td>
                </tr>
              )}
            </For>
            <Show when={shown().length === 0 && !loading()}>
              <tr>
                <td colSpan={9} class={shared.empty}>
                  {pages.totals().count === 0
                    ? "Нет операций. Нажмите «+ Добавить операцию» или импортируйте выписку."
                    : "Ничего не найдено по текущим фильтрам."}
                </td>
              </tr>
            </Show>
          </tbody>
        </table>
      </div>

      <CountedPager page={pages.page()} pages={pageTotal()} total={pages.totals().count} onStep={(step) => void turn(step)} />

      <Show when={editing()}>
        {(edit) => (
          <TransactionEditor
            row={edit().row}
            accounts={accounts()}
            categories={categories()}
            counterparties={counterparties()}
            onSaved={() => void load()}
            onClose={() => setEditing(null)}
          />
        )}
      </Show>
    </div>
  );
}
