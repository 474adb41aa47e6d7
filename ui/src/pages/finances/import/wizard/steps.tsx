// The wizard's four steps as views; the wizard holds the state and the commands.
import { createSignal, For, Show, type JSX } from "solid-js";
import { dds_save_category } from "../../../../api/commands";
import { cellText, type Cell, type SheetGrid } from "../../../../shared/sheet";
import controls from "../../../../shared/controls.module.css";
import { pluralRu } from "../../../../shared/plural";
import CategorySelect from "../../shared/CategorySelect";
import { FLOW_TYPE_LABELS } from "../../shared/directions";
import { Modal } from "../../shared/Modal";
import type { DdsAccountRow, DdsCategoryRow, DdsCounterpartyRow } from "../../shared/types";
import type { BuiltRows } from "./buildRows";
import { FIELDS, isRequired, MODE_FIELDS, type AmountMode, type LedgerField, type Mapping } from "./fields";
import type { Reconciliation } from "./reconcile";
import { HeaderRow } from "../StatusLines";
import finance from "../../shared/finance.module.css";
import styles from "../import.module.css";

const GRID_SHOWN = 200;
const ROWS_SHOWN = 100;

export function UploadStep(props: {
  sheets: SheetGrid[];
  grid: Cell[][];
  headerIndex: number;
  onSheet: (index: number) => void;
  onHeader: (index: number) => void;
  onNext: () => void;
}) {
  return (
    <Show when={props.grid.length > 0}>
      <Show when={props.sheets.length > 1}>
        <label class={styles.row}>
          Лист
          <select onChange={(event) => props.onSheet(Number(event.currentTarget.value))}>
            <For each={props.sheets}>{(sheet, i) => <option value={String(i())}>{sheet.name}</option>}</For>
          </select>
        </label>
      </Show>
      <label class={styles.row}>
        Строка заголовков (№ в файле)
        <input
          type="number"
          min="1"
          max={props.grid.length}
          value={props.headerIndex + 1}
          onChange={(event) => {
            const n = Number.parseInt(event.currentTarget.value, 10);
            if (n >= 1) props.onHeader(n - 1);
          }}
        />
      </label>
      <p class={finance.muted}>Проверьте, что выделенная строка — это заголовки. Ниже — первые строки файла.</p>
      <div class={styles.gridWrap}>
        <table class={finance.table} data-testid="sheet-grid">
          <tbody>
            <For each={props.grid.slice(0, GRID_SHOWN)}>
              {(line, i) => (
                <tr classList={{ [styles.headerRow]: i() === props.headerIndex }}>
                  <td class={finance.muted}>{i() + 1}</td>
                  <For each={line.length > 0 ? line : [null]}>{(cell) => <td>{cellText(cell).trim()}</td>}</For>
                </tr>
              )}
            </For>
          </tbody>
        </table>
      </div>
      <p class={finance.muted}>
        Показаны первые {Math.min(GRID_SHOWN, props.grid.length)} из {props.grid.length} {pluralRu(props.grid.length, "строки", "строк", "строк")} (прокрутите таблицу выше). Импорт обработает все
        строки.
      </p>
      <button type="button" class={controls.primaryButton} onClick={props.onNext}>
        Далее: сопоставить колонки →
      </button>
    </Show>
  );
}

const MODES: { key: AmountMode; title: string; text: string }[] = [
  { key: "signed", title: "Одна колонка со знаком", text: "Минус = расход, плюс = приход (один столбец «Сумма»)." },
  { key: "split", title: "Две колонки: приход и расход", text: "Отдельные столбцы «Поступление» и «Списание»." },
  {
    key: "direction_col",
    title: "Сумма + колонка типа",
    text: "Столбец «Сумма» без знака + столбец с типом (приход / расход / перевод).",
  },
];

export function MapStep(props: {
  mode: AmountMode;
  mapping: Mapping;
  headers: string[];
  complete: boolean;
  onMode: (mode: AmountMode) => void;
  onMap: (field: LedgerField, column: number | null) => void;
  onBack: () => void;
  onNext: () => void;
}) {
  return (
    <div data-testid="map-step">
      <p>Как в файле указана сумма?</p>
      <For each={MODES}>
        {(option) => (
          <label class={styles.row}>
            <input type="radio" name="amount-mode" checked={props.mode === option.key} onChange={() => props.onMode(option.key)} />
            <b>{option.title}</b> <span class={finance.muted}>{option.text}</span>
          </label>
        )}
      </For>
      <For each={MODE_FIELDS[props.mode]}>
        {(field) => (
          <div class={finance.field}>
            <span>
              {FIELDS[field].label}
              {isRequired(field, props.mode) ? " *" : ""}
            </span>
            <select
              aria-label={FIELDS[field].label}
              onChange={(event) => props.onMap(field, event.currentTarget.value === "" ? null : Number(event.currentTarget.value))}
            >
              <option value="">— не использовать —</option>
              <For each={props.headers}>
                {(header, i) => (
                  <option value={String(i())} selected={props.mapping[field] === i()}>
                    {header || `Колонка ${i() + 1}`}
                  </option>
                )}
              </For>
            </select>
            <Show when={FIELDS[field].hint}>
              <span class={finance.muted}>{FIELDS[field].hint}</span>
            </Show>
          </div>
        )}
      </For>
      <Show when={!props.complete}>
        <p class={finance.errorLine}>Сопоставьте обязательные поля (отмечены *), чтобы продолжить.</p>
      </Show>
      <div class={styles.row}>
        <button type="button" class={controls.button} onClick={props.onBack}>
          ← Назад
        </button>
        <button type="button" class={controls.primaryButton} disabled={!props.complete} onClick={props.onNext}>
          Далее: справочники →
        </button>
      </div>
    </div>
  );
}

interface Named {
  id?: number;
  name: string;
}

function ValueRows(props: {
  title: string;
  values: Map<string, number | null>;
  choice: (value: string, id: number | null) => JSX.Element;
  create: (value: string) => void;
  createLabel: string;
}) {
  return (
    <Show when={props.values.size > 0}>
      <h4>
        {props.title} <span class={finance.badge}>{props.values.size}</span>
      </h4>
      <For each={[...props.values]}>
        {([value, id]) => (
          <div class={styles.row} data-testid="value-row">
            <span class={styles.cutNarrow} title={value}>
              {value}
            </span>
            →{props.choice(value, id)}
            <button type="button" class={controls.button} disabled={id !== null} onClick={() => props.create(value)}>
              {props.createLabel}
            </button>
          </div>
        )}
      </For>
    </Show>
  );
}

export function ReconcileStep(props: {
  refs: Reconciliation;
  accounts: DdsAccountRow[];
  categories: DdsCategoryRow[];
  counterparties: DdsCounterpartyRow[];
  onMap: (kind: keyof Reconciliation, value: string, id: number | null) => void;
  onCreateAccount: (value: string) => void;
  onCreateCounterparty: (value: string) => void;
  onCreateArticle: (value: string) => void;
  onBack: () => void;
  onNext: () => void;
}) {
  const select = (kind: keyof Reconciliation, list: Named[]) => (value: string, id: number | null) => (
    <select
      aria-label={value}
      onChange={(event) => props.onMap(kind, value, event.currentTarget.value === "" ? null : Number(event.currentTarget.value))}
    >
      <option value="">(пропустить)</option>
      <For each={list}>
        {(ref) => (
          <option value={String(ref.id)} selected={ref.id === id}>
            {ref.name}
          </option>
        )}
      </For>
    </select>
  );
  const none = () => props.refs.accounts.size + props.refs.categories.size + props.refs.counterparties.size === 0;
  return (
    <div data-testid="reconcile-step">
      <p>
        Сопоставьте значения из файла со справочниками приложения. Уникальных значений немного — настраивается один раз на весь файл. Чего нет
        — создайте кнопкой «＋ создать». Можно оставить «(пропустить)» — операция импортируется без этой привязки.
      </p>
      <ValueRows title="Счета" values={props.refs.accounts} choice={select("accounts", props.accounts)} create={props.onCreateAccount} createLabel="＋ создать" />
      <ValueRows
        title="Статьи"
        values={props.refs.categories}
        choice={(value, id) => (
          <CategorySelect categories={props.categories} value={id} placeholder="(пропустить)" label={value} onChange={(next) => props.onMap("categories", value, next)} />
        )}
        create={props.onCreateArticle}
        createLabel="＋ статья"
      />
      <ValueRows
        title="Контрагенты"
        values={props.refs.counterparties}
        choice={select("counterparties", props.counterparties)}
        create={props.onCreateCounterparty}
        createLabel="＋ создать"
      />
      <Show when={none()}>
        <p class={finance.muted}>Колонки счёта / статьи / контрагента не выбраны — справочники сопоставлять не нужно.</p>
      </Show>
      <div class={styles.row}>
        <button type="button" class={controls.button} onClick={props.onBack}>
          ← Назад
        </button>
        <button type="button" class={controls.primaryButton} onClick={props.onNext}>
          Далее: предпросмотр →
        </button>
      </div>
    </div>
  );
}

export interface PreviewAnswer {
  duplicate_flags: boolean[];
  new_count: number;
  duplicate_count: number;
  income_total: number;
  expense_total: number;
}

const TYPE_LABELS = { income: "Приход", expense: "Расход", transfer: "Перевод" } as const;
const two = new Intl.NumberFormat("ru-RU", { minimumFractionDigits: 2, maximumFractionDigits: 2 });

export function PreviewStep(props: {
  built: BuiltRows;
  preview: PreviewAnswer;
  accounts: DdsAccountRow[];
  categories: DdsCategoryRow[];
  counterparties: DdsCounterpartyRow[];
  busy: boolean;
  onBack: () => void;
  onImport: () => void;
}) {
  const rows = () => props.built.rows;
  const quarantine = () => props.built.quarantine;
  const transfers = () => rows().filter((row) => row.direction === "transfer").length;
  const nameIn = (list: Named[], id: number | null) => (id === null ? null : (list.find((ref) => ref.id === id)?.name ?? ""));
  const muted = (text: string | null) => text ?? <span class={finance.muted}>—</span>;
  return (
    <div data-testid="preview-step">
      <div class={styles.summary}>
        <span>Строк данных <b>{rows().length + quarantine().length}</b></span>
        <span>Распознано <b>{rows().length}</b></span>
        <span>Новых <b class={finance.good}>{props.preview.new_count}</b></span>
        <span>Дубликатов <b class={finance.bad}>{props.preview.duplicate_count}</b></span>
        <span>
          В карантине <b classList={{ [finance.expense]: quarantine().length > 0 }}>{quarantine().length}</b>
        </span>
        <span>Σ Приход <b>+{two.format(props.preview.income_total)}</b></span>
        <span>Σ Расход <b>−{two.format(props.preview.expense_total)}</b></span>
        <Show when={transfers() > 0}>
          <span>⇄ Переводов <b>{transfers()}</b></span>
        </Show>
      </div>
      <Show when={transfers() > 0}>
        <p>
          ⇄ Переводы между счетами распознаны и <b>исключены из прихода/расхода</b> — перемещение собственных денег не доход и не расход. На «По
          счетам» каждая нога влияет на свой счёт (минус — со счёта-источника, плюс — на счёт-получатель).
        </p>
      </Show>
      <Show when={quarantine().length > 0}>
        <div data-testid="quarantine">
          <b>⚠ Не распознано строк: {quarantine().length} (не будут импортированы)</b>
          <For each={quarantine().slice(0, ROWS_SHOWN)}>
            {(item) => (
              <div>
                строка {item.rowNumber}: {item.reason} · {item.sample}
              </div>
            )}
          </For>
          <Show when={quarantine().length > ROWS_SHOWN}>
            <div>… и ещё {quarantine().length - ROWS_SHOWN}</div>
          </Show>
          <p class={finance.muted}>Если строк много — вернитесь к шагу «Колонки» и проверьте сопоставление даты/суммы/типа.</p>
        </div>
      </Show>
      <div class={finance.tableWrap}>
        <table class={finance.table} data-testid="import-preview">
          <HeaderRow titles={["Статус", "Дата", "Тип", "Сумма, ₽", "Счёт", "Статья", "Контрагент", "Назначение"]} />
          <tbody>
            <For each={rows().slice(0, ROWS_SHOWN)}>
              {(row, i) => {
                const duplicate = () => props.preview.duplicate_flags[i()] === true;
                return (
                  <tr classList={{ [styles.dim]: duplicate() }}>
                    <td>{duplicate() ? "⚠ Дубль" : "✓ Новая"}</td>
                    <td>
                      {row.date}
                      {row.payment_status === "pending" ? " (ожид.)" : ""}
                    </td>
                    <td>{TYPE_LABELS[row.direction]}</td>
                    <td class={finance.number}>
                      {row.direction === "expense" ? "−" : row.direction === "income" ? "+" : ""}
                      {two.format(row.amount)}
                    </td>
                    <td>{row.account_id === null ? "—" : nameIn(props.accounts, row.account_id)}</td>
                    <td>{muted(nameIn(props.categories, row.category_id))}</td>
                    <td>{muted(nameIn(props.counterparties, row.counterparty_id))}</td>
                    <td class={styles.cutNarrow} title={row.description}>
                      {row.description}
                    </td>
                  </tr>
                );
              }}
            </For>
          </tbody>
        </table>
      </div>
      <Show when={rows().length > ROWS_SHOWN}>
        <p class={finance.muted}>Показаны первые 100 из {rows().length}. Импортируются все.</p>
      </Show>
      <div class={styles.row}>
        <button type="button" class={controls.button} onClick={props.onBack}>
          ← Назад
        </button>
        <button type="button" class={controls.primaryButton} disabled={props.busy || props.preview.new_count === 0} onClick={props.onImport}>
          Импортировать ({props.preview.new_count})
        </button>
      </div>
    </div>
  );
}

/** "Новая статья": an article created inside a root type, inheriting its direction and P&L group. */
export function CategoryDialog(props: { value: string; categories: DdsCategoryRow[]; onClose: () => void; onCreated: (id: number) => void }) {
  const roots = () => props.categories.filter((c) => c.parent_id === null);
  const initial = roots().find((c) => c.flow_type) ?? roots()[0];
  const [name, setName] = createSignal(props.value);
  const [parentId, setParentId] = createSignal<number | null>(initial?.id ?? null);
  const [error, setError] = createSignal("");
  const create = async () => {
    const parent = roots().find((c) => c.id === parentId());
    try {
      const id = await dds_save_category({
        parent_id: parentId(),
        name: name().trim(),
        flow_type: parent?.flow_type ?? null,
        pnl_group: parent?.pnl_group ?? null,
        sort_order: 100,
      });
      props.onCreated(id);
    } catch (failure) {
      setError(String(failure));
    }
  };
  return (
    <Modal title="Новая статья" onClose={props.onClose}>
      <label class={finance.field}>
        Название статьи
        <input class={controls.input} value={name()} onInput={(event) => setName(event.currentTarget.value)} />
      </label>
      <label class={finance.field}>
        Внутри типа
        <select onChange={(event) => setParentId(event.currentTarget.value === "" ? null : Number(event.currentTarget.value))}>
          <option value="">— выберите тип —</option>
          <For each={roots()}>
            {(root) => (
              <option value={String(root.id)} selected={root.id === parentId()}>
                {root.name}
                {root.flow_type ? ` (${FLOW_TYPE_LABELS[root.flow_type]})` : ""}
              </option>
            )}
          </For>
        </select>
      </label>
      <p class={finance.muted}>
        Статья создаётся внутри типа и наследует его направление и P&L-группу (как «+ Статья» в Справочниках). Новый тип — через Справочники →
        Категории.
      </p>
      <Show when={error()}>
        <p class={finance.errorLine}>{error()}</p>
      </Show>
      <div class={finance.dialogButtons}>
        <button type="button" class={controls.button} onClick={props.onClose}>
          Отмена
        </button>
        <button type="button" class={controls.primaryButton} disabled={name().trim() === "" || parentId() === null} onClick={() => void create()}>
          Создать
        </button>
      </div>
    </Modal>
  );
}
