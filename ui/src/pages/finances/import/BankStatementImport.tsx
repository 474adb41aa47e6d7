// A bank statement file parsed by the native side: preview, categories, and import of the new rows.
// The native side keeps the preview; the table draws the window of its rows in sight, read a page
// at a time, and the one category picker of the row being edited; the import sends the choices.
import { createSignal, For, onMount, Show } from "solid-js";
import {
  dds_get_accounts,
  dds_get_categories,
  dds_get_counterparties,
  dds_import_kept_statement,
  dds_preview_statement,
} from "../../../api/commands";
import DropArea from "../../../shared/DropArea";
import tables from "../../../shared/table.module.css";
import WindowedRows from "../../../shared/WindowedRows";
import { pluralRu } from "../../../shared/plural";
import controls from "../../../shared/controls.module.css";
import { exactAmount } from "../shared/money";
import type { DdsAccountRow, DdsCategoryRow, DdsCounterpartyRow } from "../shared/types";
import { BANKS, categoryOf, choicesToSend, unknownNames, type BankKey, type CategoryChoices, type DdsParsedTransaction, type StatementPreview } from "./statement";
import { createStatementRows } from "./statementRows";
import StatementCategory from "./StatementCategory";
import { HeaderRow, StatusLines } from "./StatusLines";
import finance from "../shared/finance.module.css";
import styles from "./import.module.css";

export const fileBytes = async (file: File) => new Uint8Array(await file.arrayBuffer());

export default function BankStatementImport() {
  const [accounts, setAccounts] = createSignal<DdsAccountRow[]>([]);
  const [categories, setCategories] = createSignal<DdsCategoryRow[]>([]);
  const [counterparties, setCounterparties] = createSignal<DdsCounterpartyRow[]>([]);
  const [bank, setBank] = createSignal<BankKey>("tochka");
  const [accountId, setAccountId] = createSignal<number | null>(null);
  const [preview, setPreview] = createSignal<StatementPreview | null>(null);
  const [chosen, setChosen] = createSignal<CategoryChoices>(new Map());
  // The position of the row whose category picker is open.
  const [editing, setEditing] = createSignal<number | null>(null);
  const [scroller, setScroller] = createSignal<HTMLDivElement>();
  const [busy, setBusy] = createSignal(false);
  const [error, setError] = createSignal("");
  const [success, setSuccess] = createSignal("");
  const rows = createStatementRows(setError);

  onMount(async () => {
    try {
      const [acc, cats, cps] = await Promise.all([
        dds_get_accounts<DdsAccountRow[]>(),
        dds_get_categories<DdsCategoryRow[]>(),
        dds_get_counterparties<DdsCounterpartyRow[]>(),
      ]);
      setAccounts(acc);
      setCategories(cats);
      setCounterparties(cps);
      setAccountId(acc.find((a) => a.is_active && a.acc_type === "bank")?.id ?? null);
    } catch (failure) {
      setError(String(failure));
    }
  });

  const drop = () => {
    setPreview(null);
    rows.show(null);
    setChosen(new Map());
    setEditing(null);
  };
  const read = async (file: File) => {
    setError("");
    setSuccess("");
    drop();
    setBusy(true);
    try {
      const answer = await dds_preview_statement<StatementPreview>(await fileBytes(file), bank());
      if (answer.total === 0) setError("Не удалось распознать операции в файле. Проверьте формат выписки.");
      else {
        rows.show(answer);
        setPreview(answer);
      }
    } catch (failure) {
      setError(String(failure));
    } finally {
      setBusy(false);
    }
  };
  const importRows = async () => {
    const shown = preview();
    const account = accountId();
    if (!shown || account === null) return;
    if (shown.new_count === 0) {
      setError("Нет новых операций для импорта");
      return;
    }
    setBusy(true);
    setError("");
    try {
      const answer = await dds_import_kept_statement<{ inserted: number; total: number; skipped: number }>(
        shown.preview_id,
        account,
        choicesToSend(chosen()),
      );
      setSuccess(`Импортировано ${answer.inserted} из ${answer.total} ${pluralRu(answer.total, "операции", "операций", "операций")}. Пропущено дубликатов: ${answer.skipped}.`);
      drop();
    } catch (failure) {
      setError(String(failure));
    } finally {
      setBusy(false);
    }
  };
  const knownCounterparty = (id: number | null) => id != null && counterparties().some((c) => c.id === id);
  const knownCategory = (id: number | null) => id != null && categories().some((c) => c.id === id);

  // A row of the preview; its category is the choice for its position, else the suggested one.
  const PreviewRow = (props: { tx: DdsParsedTransaction; position: number }) => {
    const tx = props.tx;
    const category = () => categoryOf(tx, props.position, chosen());
    return (
      <tr classList={{ [styles.dup]: tx.is_duplicate }}>
        <td>{tx.is_duplicate ? "⚠ Дубликат" : "✓ Новая"}</td>
        <td>{tx.date}</td>
        <td>{tx.direction === "income" ? "↓ Поступление" : "↑ Списание"}</td>
        <td class={finance.number}>
          {tx.direction === "income" ? "+" : "−"}
          {exactAmount(tx.amount)}
        </td>
        <td>
          {tx.counterparty_name || "—"}
          <Show when={knownCounterparty(tx.suggested_counterparty_id)}>
            <span class={finance.muted}> (в справочнике)</span>
          </Show>
        </td>
        <td>{tx.counterparty_inn}</td>
        <td>
          <StatementCategory
            categories={categories()}
            value={category()}
            flow={tx.direction === "income" ? "income" : "expense"}
            editing={editing() === props.position}
            onEdit={(open) => setEditing((row) => (open ? props.position : row === props.position ? null : row))}
            onChange={(id) => setChosen((old) => new Map(old).set(props.position, id))}
          />
          <Show when={!knownCategory(category()) && !tx.is_duplicate}>
            <span class={finance.muted}> не распознано</span>
          </Show>
        </td>
        <td class={styles.cut} title={tx.description}>
          {tx.description}
        </td>
      </tr>
    );
  };


  return (
    <section class={finance.section} data-testid="bank-import">
      <div class={styles.row}>
        <label>
          Банк{" "}
          <select value={bank()} onChange={(event) => setBank(event.currentTarget.value as BankKey)}>
            <For each={BANKS}>{(entry) => <option value={entry.key}>{entry.label}</option>}</For>
          </select>
        </label>
        <label>
          Счёт для импорта{" "}
          <select
            value={accountId() == null ? "" : String(accountId())}
            onChange={(event) => setAccountId(event.currentTarget.value === "" ? null : Number(event.currentTarget.value))}
          >
            <option value="">— выберите счёт —</option>
            <For each={accounts().filter((a) => a.is_active)}>
              {(account) => (
                <option value={String(account.id)} selected={account.id === accountId()}>
                  {account.name}
                </option>
              )}
            </For>
          </select>
        </label>
      </div>
      <Show when={!preview()}>
        <DropArea
          accept=".csv,text/csv"
          label="Перетащите CSV-файл сюда или нажмите для выбора"
          hint={
            <>
              Поддерживаемые банки: Точка Банк, Сбер Бизнес, Альфа Бизнес, Т-Банк (.csv)
              <br />
              Парсеры Сбер / Альфа / Т-Банк — экспериментальные, проверьте первые операции после импорта.
            </>
          }
          onFile={(file) => void read(file)}
        />
      </Show>
      <StatusLines busy={busy()} busyText="Обработка файла..." error={error()} success={success()} />
      <Show when={preview()}>
        {(shown) => (
          <>
            <div class={styles.summary}>
              <span>
                Всего <b>{shown().total}</b>
              </span>
              <span>
                Новые <b class={finance.good}>{shown().new_count}</b>
              </span>
              <span>
                Дубликаты <b class={finance.bad}>{shown().duplicate_count}</b>
              </span>
              <span>
                Категория присвоена{" "}
                <b>
                  {shown().classified_count} / {shown().new_count}
                </b>
              </span>
            </div>
            <Show when={shown().unknown_counterparties.length > 0}>
              <p>
                Новые контрагенты ({shown().unknown_counterparties.length}): {unknownNames(shown().unknown_counterparties)}
                <br />
                Они будут импортированы как текстовое поле контрагента; добавьте их в справочник «Контрагенты» для авто-категоризации.
              </p>
            </Show>
            <div class={`${finance.tableWrap} ${tables.windowBox}`} ref={setScroller} data-windowed-table>
              <table class={`${finance.table} ${tables.windowed}`} data-testid="statement-preview">
                <HeaderRow titles={["Статус", "Дата", "Тип", "Сумма, ₽", "Контрагент", "ИНН", "Категория (предлагается)", "Назначение"]} />
                <tbody>
                  <WindowedRows count={shown().total} scroller={scroller()} columns={8} onWindow={rows.want}>
                    {(position) => (
                      <Show when={rows.at(position)} fallback={<tr><td colSpan={8} /></tr>}>
                        {(read) => <PreviewRow tx={read()} position={position} />}
                      </Show>
                    )}
                  </WindowedRows>
                </tbody>
              </table>
            </div>
            <div class={styles.row}>
              <button type="button" class={controls.button} onClick={drop}>
                Отмена
              </button>
              <button
                type="button"
                class={controls.primaryButton}
                disabled={busy() || accountId() === null || shown().new_count === 0}
                onClick={() => void importRows()}
              >
                Импортировать ({shown().new_count})
              </button>
            </div>
          </>
        )}
      </Show>
    </section>
  );
}
