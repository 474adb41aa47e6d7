// "Добавить событие": a completed chart event on a date, of a type, for some or all SKUs. After a
// save the page reads the events again; a failed save leaves the form as it is.
import { createSignal, For } from "solid-js";
import { save_chart_event } from "../../../api/commands";
import { CHART_EVENT_TYPES } from "../../../shared/chartEventTypes";
import { Modal } from "../../../shared/Modal";
import { localToday } from "../filters";
import type { DashboardSku } from "../types";
import styles from "./Daily.module.css";

export default function AddEventModal(props: { skus: DashboardSku[]; onSaved: () => Promise<unknown>; onClose: () => void }) {
  const [date, setDate] = createSignal(localToday());
  const [type, setType] = createSignal("other");
  const [description, setDescription] = createSignal("");
  const [ticked, setTicked] = createSignal<number[]>([]);
  const [saving, setSaving] = createSignal(false);

  const toggle = (nmId: number) =>
    setTicked((list) => (list.includes(nmId) ? list.filter((id) => id !== nmId) : [...list, nmId]));

  const save = async () => {
    if (saving() || !date()) return;
    setSaving(true);
    try {
      await save_chart_event(date(), type(), description(), "completed", null, date(), ticked(), []);
    } catch {
      setSaving(false);
      return;
    }
    await props.onSaved();
    props.onClose();
  };

  return (
    <Modal class={styles.modal} label="Добавить событие" onClose={props.onClose}>
      <div class={styles.cardHead}>
        <h3 class={styles.cardTitle}>Добавить событие</h3>
        <span class={styles.spacer} />
        <button type="button" class={styles.textButton} aria-label="Закрыть" onClick={() => props.onClose()}>
          ×
        </button>
      </div>
      <input class={styles.input} type="date" aria-label="Дата события" value={date()} onInput={(event) => setDate(event.currentTarget.value)} />
      <select class={styles.input} aria-label="Тип события" value={type()} onChange={(event) => setType(event.currentTarget.value)}>
        <For each={CHART_EVENT_TYPES}>{(entry) => <option value={entry.key}>{entry.label}</option>}</For>
      </select>
      <input
        class={styles.input}
        type="text"
        placeholder="Описание (необязательно)"
        value={description()}
        onInput={(event) => setDescription(event.currentTarget.value)}
        onKeyDown={(event) => event.key === "Enter" && void save()}
      />
      <span class={styles.muted}>Артикулы: {ticked().length ? `${ticked().length} выбрано` : "все"}</span>
      <div class={styles.skuList}>
        <For each={props.skus}>
          {(sku) => (
            <label>
              <input type="checkbox" checked={ticked().includes(sku.nm_id)} onChange={() => toggle(sku.nm_id)} /> {sku.name} ({sku.nm_id})
            </label>
          )}
        </For>
      </div>
      <button type="button" class={styles.button} disabled={saving() || !date()} onClick={() => void save()}>
        {saving() ? "..." : "Добавить"}
      </button>
    </Modal>
  );
}
