// Recurring outflows, stored on their own: grouped by class, toggled and edited in place, found in
// the ledger's history or added by hand. Every save reloads them and refreshes the forecast.
import { createSignal, For, Show } from "solid-js";
import { cash_bridge_delete_recurring, cash_bridge_save_recurring, detect_recurring_now } from "../../../../api/commands";
import controls from "../../../../shared/controls.module.css";
import { errorText } from "../../../../shared/errorPrefix";
import { moneyKopecks } from "../moneyInput";
import type { Cadence, CashBridgeRecurringRow, ExpenseClass, RecurringCandidate } from "../types";
import type { Workspace } from "../workspace";
import { MoneyField } from "./fields";
import { cadenceChip, EMPTY_FORM, EXPENSE_CLASSES, groupOf, rowOfCandidate, rowOfForm, typedDay, type ManualForm } from "./recurringRows";
import styles from "../cashbridge.module.css";

const CADENCES: { key: Cadence; label: string }[] = [
  { key: "monthly_spread", label: "Месячная (÷4,33/нед)" },
  { key: "monthly_on_day", label: "Месячная (в день)" },
  { key: "weekly", label: "Еженедельная" },
];

export default function Recurring(props: { ws: Workspace; reloadRecurring: () => Promise<void> }) {
  const ws = props.ws;
  const [candidates, setCandidates] = createSignal<RecurringCandidate[] | null>(null);
  const [formOpen, setFormOpen] = createSignal(false);
  const [form, setForm] = createSignal<ManualForm>(EMPTY_FORM);

  // Not under the busy flag: a recurring edit is stored at once.
  const store = async (row: CashBridgeRecurringRow): Promise<boolean> => {
    try {
      await cash_bridge_save_recurring(row);
    } catch (failure) {
      ws.toast("err", errorText(failure));
      return false;
    }
    void props.reloadRecurring();
    ws.refresh();
    return true;
  };
  const remove = async (id: number) => {
    try {
      await cash_bridge_delete_recurring(id);
    } catch (failure) {
      ws.toast("err", errorText(failure));
      return;
    }
    void props.reloadRecurring();
    ws.refresh();
  };
  const detect = () =>
    ws.runBusy(async () => {
      const found = await detect_recurring_now<RecurringCandidate[]>();
      setCandidates(found);
      if (found.length === 0) ws.toast("ok", "Регулярных оттоков в истории ДДС не найдено");
    });
  const addCandidate = async (candidate: RecurringCandidate) => {
    if (await store(rowOfCandidate(candidate))) setCandidates((list) => list?.filter((c) => c !== candidate) ?? null);
  };
  const addManual = async () => {
    if (form().name.trim() === "") {
      ws.toast("err", "Укажите название регулярного оттока");
      return;
    }
    if (await store(rowOfForm(form()))) {
      setForm(EMPTY_FORM);
      setFormOpen(false);
    }
  };
  const patchForm = (fields: Partial<ManualForm>) => setForm((old) => ({ ...old, ...fields }));

  return (
    <div data-testid="recurring">
      <For each={EXPENSE_CLASSES}>
        {(group) => {
          const rows = () => ws.recurring().filter((row) => groupOf(row) === group.key);
          return (
            <div>
              <b>{group.title}</b> <span class={styles.muted}>{group.tag}</span>
              <Show when={rows().length > 0} fallback={<div class={styles.muted}>— нет строк —</div>}>
                <For each={rows()}>
                  {(row) => (
                    <div class={styles.row} classList={{ [styles.dim]: !row.active }} data-testid="recurring-row">
                      <button
                        type="button"
                        class={controls.button}
                        title={row.active ? "Активен — нажмите, чтобы отключить" : "Отключён"}
                        onClick={() => void store({ ...row, active: !row.active })}
                      >
                        {row.active ? "вкл" : "выкл"}
                      </button>
                      <span title={row.label}>{row.label}</span>
                      <span class={styles.chipOk}>{cadenceChip(row)}</span>
                      <Show when={row.source === "detected" && row.confidence != null}>
                        <span class={styles.chipOk}>{Math.round(row.confidence! * 100)}%</span>
                      </Show>
                      <MoneyField label={`Сумма «${row.label}»`} value={row.amount_kopecks} onCommit={(amount_kopecks) => void store({ ...row, amount_kopecks })} />
                      <span class={styles.muted}>{row.cadence === "weekly" ? "/ нед" : "/ мес"}</span>
                      <button type="button" class={controls.button} title="Удалить" onClick={() => void remove(row.id)}>
                        ✕
                      </button>
                    </div>
                  )}
                </For>
              </Show>
            </div>
          );
        }}
      </For>
      <div class={styles.row}>
        <button type="button" class={controls.button} disabled={ws.busy()} onClick={detect}>
          🔍 Найти регулярные из ДДС
        </button>
        <button type="button" class={controls.button} onClick={() => setFormOpen((open) => !open)}>
          {formOpen() ? "× Отмена" : "+ Добавить вручную"}
        </button>
      </div>
      <Show when={candidates()}>
        {(found) => (
          <div class={styles.card} data-testid="candidates">
            <Show when={found().length > 0} fallback={<span>Кандидатов не найдено.</span>}>
              <div>Найдено в истории — добавьте нужные:</div>
              <For each={found()}>
                {(candidate) => (
                  <div class={styles.row}>
                    <span>{candidate.label}</span>
                    <span class={styles.muted}>{Math.round(candidate.confidence * 100)}%</span>
                    <span>{moneyKopecks(Math.abs(candidate.amount_kopecks))}</span>
                    <button type="button" class={controls.button} onClick={() => void addCandidate(candidate)}>
                      + Добавить
                    </button>
                  </div>
                )}
              </For>
            </Show>
          </div>
        )}
      </Show>
      <Show when={formOpen()}>
        <div class={styles.card} data-testid="manual-form">
          <label class={styles.field}>
            Название
            <input class={controls.input} value={form().name} onInput={(event) => patchForm({ name: event.currentTarget.value })} />
          </label>
          <label class={styles.field}>
            Сумма ₽
            <MoneyField label="Сумма ₽" value={form().amount} onCommit={(amount) => patchForm({ amount })} />
          </label>
          <label class={styles.field}>
            Класс расхода
            <select value={form().expenseClass} onChange={(event) => patchForm({ expenseClass: event.currentTarget.value as ExpenseClass })}>
              <For each={EXPENSE_CLASSES}>{(c) => <option value={c.key}>{c.form}</option>}</For>
            </select>
          </label>
          <label class={styles.field}>
            Периодичность
            <select value={form().cadence} onChange={(event) => patchForm({ cadence: event.currentTarget.value as Cadence })}>
              <For each={CADENCES}>{(c) => <option value={c.key}>{c.label}</option>}</For>
            </select>
          </label>
          <Show when={form().cadence === "monthly_on_day"}>
            <label class={styles.field}>
              День месяца
              <input
                class={controls.input}
                type="number"
                value={form().day}
                onChange={(event) => {
                  const day = typedDay(event.currentTarget.value);
                  event.currentTarget.value = String(day);
                  patchForm({ day });
                }}
              />
            </label>
          </Show>
          <button type="button" class={controls.primaryButton} onClick={() => void addManual()}>
            Добавить
          </button>
        </div>
      </Show>
    </div>
  );
}
