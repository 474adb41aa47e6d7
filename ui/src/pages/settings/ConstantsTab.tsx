// The global constants: add one of the five required keys, change a value in place, delete.
import { createSignal, For, Show } from "solid-js";
import { delete_constant, get_constants, save_constant } from "../../api/commands";
import { confirmed, createRowEditing, createStatus, createTabLoad, EditableValue, RowButtons, StatusLine } from "./conventions";
import { createNumberField, NumberGroup } from "./NumberField";
import styles from "./SettingsPage.module.css";

export interface Constant {
  key: string;
  value: number;
  unit: string;
  description: string;
}

const FORM_KEYS = ["Налог", "Эквайринг", "Стоимость прямой логистики", "НДС", "Конструктор тарифов"];

export default function ConstantsTab() {
  const [constants, setConstants] = createSignal<Constant[]>([]);
  const [key, setKey] = createSignal("");
  const value = createNumberField();
  const [unit, setUnit] = createSignal("%");
  const [description, setDescription] = createSignal("");
  const editing = createRowEditing();
  const status = createStatus(3000);

  const change = createTabLoad(status, async () => {
    setConstants(await get_constants<Constant[]>());
  });

  const add = async () => {
    if (!key()) return;
    const typed = value.read();
    if (typed === null) return status.clear();
    const row = { key: key(), value: typed, unit: unit(), description: description() };
    if (await change(async () => (await save_constant(row), "Константа сохранена"))) {
      setKey("");
      value.setText("");
      setDescription("");
    }
  };

  const saveEdit = async (row: Constant) => {
    const typed = editing.field.read();
    if (typed === null) return status.clear();
    const edited = { ...row, value: typed };
    if (await change(async () => (await save_constant(edited), "Обновлено"))) editing.stop();
  };

  const remove = (row: Constant) => {
    if (!confirmed(`Удалить константу "${row.key}"?`)) return;
    void change(async () => (await delete_constant(row.key), "Удалено"));
  };

  return (
    <section class={styles.section}>
      <h2 class={styles.sectionTitle}>Глобальные константы</h2>
      <p class={styles.sectionDesc}>Налоговая ставка, эквайринг, логистика и другие постоянные значения для расчётов.</p>
      <div class={styles.infoBox}>
        Обязательные ключи:{" "}
        <For each={FORM_KEYS}>
          {(name, index) => (
            <>
              <b>{name}</b>
              {index() < FORM_KEYS.length - 1 ? ", " : ""}
            </>
          )}
        </For>
      </div>
      <div class={styles.infoBox}>
        📦 <b>Supply-planning (вкладка «Склад»):</b> при первом запуске приложение создаёт четыре константы, которые читает
        планирование поставок: <code>logistics_leadtime_days</code> = 14 (срок поставки, дней), <code>planning_horizon_days</code>{" "}
        = 30 (горизонт планирования), <code>min_stock_safety_days</code> = 7 (страховой запас в днях),{" "}
        <code>return_processing_days</code> = 14 (срок обработки возвратов). Правило: days_till_order = days_left − лидтайм. Они же
        задают цвет светофора и вторую версию плана поставок (первые N дней — по обычной скорости продаж, дальше — с поправкой на
        долю выкупа). Рекомендуем 14 дней для одежды, 7 — для электроники, 21 — для ювелирных изделий. Измените их в списке ниже.
      </div>
      <div class={styles.formRow}>
        <label class={styles.formGroup}>
          <span class={styles.formLabel}>Ключ</span>
          <select class={styles.input} value={key()} onChange={(event) => setKey(event.currentTarget.value)}>
            <option value="">Выберите...</option>
            <For each={FORM_KEYS}>{(name) => <option value={name}>{name}</option>}</For>
          </select>
        </label>
        <NumberGroup label="Значение" field={value} class={styles.inputSmall} placeholder="7" />
        <label class={styles.formGroup}>
          <span class={styles.formLabel}>Ед.</span>
          <input placeholder="%" class={styles.inputSmall} value={unit()} onInput={(event) => setUnit(event.currentTarget.value)} />
        </label>
        <label class={styles.formGroupFlex}>
          <span class={styles.formLabel}>Описание</span>
          <input placeholder="Ставка налога" class={styles.input} value={description()} onInput={(event) => setDescription(event.currentTarget.value)} />
        </label>
        <button type="button" class={styles.btnPrimary} onClick={() => void add()}>
          Сохранить
        </button>
      </div>
      <StatusLine status={status} />
      <table class={styles.table}>
        <thead>
          <tr>
            <th>Ключ</th>
            <th>Значение</th>
            <th>Ед.</th>
            <th>Описание</th>
            <th>Действия</th>
          </tr>
        </thead>
        <tbody>
          <For each={constants()}>
            {(row) => (
              <tr>
                <td>{row.key}</td>
                <td>
                  <EditableValue editing={editing} rowKey={row.key} onSave={() => void saveEdit(row)}>
                    {row.value}
                  </EditableValue>
                </td>
                <td>{row.unit}</td>
                <td>{row.description}</td>
                <td>
                  <RowButtons editing={editing} rowKey={row.key} current={row.value} onSave={() => void saveEdit(row)} onDelete={() => remove(row)} />
                </td>
              </tr>
            )}
          </For>
        </tbody>
      </table>
      <Show when={constants().length === 0}>
        <p class={styles.muted}>Нет констант. Добавьте первую выше.</p>
      </Show>
    </section>
  );
}
