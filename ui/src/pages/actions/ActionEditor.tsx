// The editor of one action, new or stored: its date, type, description, plan or fact, reminder,
// SKUs and campaigns. A failed save keeps the editor open as it was.
import { createSignal, For, Show } from "solid-js";
import { createStore } from "solid-js/store";
import { CHART_EVENT_TYPES, type ChartEvent } from "../../shared/chartEventTypes";
import { utcToday } from "../../shared/dates";
import { Modal } from "../../shared/Modal";
import { draftFields, sendCreate, sendUpdate, type EditorDraft } from "./reminders";
import styles from "./ActionsPage.module.css";

export interface Sku {
  nm_id: number;
  name: string;
}

export interface ActionEditorProps {
  event: ChartEvent | null;
  skus: Sku[];
  campaigns: number[];
  onClose: () => void;
  onSaved: () => void;
}

const NAME_LENGTH = 20;
const shortName = (name: string) => (name.length > NAME_LENGTH ? `${name.slice(0, NAME_LENGTH)}...` : name);
const chosenText = (count: number) => (count === 0 ? "все" : `${count} выбрано`);

function initialDraft(event: ChartEvent | null): EditorDraft {
  const today = utcToday();
  return {
    date: event?.date ?? today,
    eventType: event?.event_type ?? "task",
    description: event?.description ?? "",
    mode: event?.status === "completed" || event?.status === "cancelled" ? "fact" : "plan",
    reminderDate: event ? (event.planned_date ?? today) : today,
    skuIds: [...(event?.sku_ids ?? [])],
    campaignIds: [...(event?.campaign_ids ?? [])],
  };
}

const toggled = (list: number[], value: number, on: boolean) => (on ? [...list, value] : list.filter((item) => item !== value));

/** Ticked numbers of a list; none ticked means all. */
function CheckList(props: { title: string; items: { value: number; label: string }[]; chosen: number[]; onChange: (chosen: number[]) => void }) {
  return (
    <div class={styles.field}>
      {props.title}
      {chosenText(props.chosen.length)}
      <div class={styles.checkList}>
        <For each={props.items}>
          {(item) => (
            <label>
              <input
                type="checkbox"
                checked={props.chosen.includes(item.value)}
                onChange={(event) => props.onChange(toggled(props.chosen, item.value, event.currentTarget.checked))}
              />
              {item.label}
            </label>
          )}
        </For>
      </div>
    </div>
  );
}

export default function ActionEditorModal(props: ActionEditorProps) {
  const [draft, setDraft] = createStore<EditorDraft>(initialDraft(props.event));
  const [saving, setSaving] = createSignal(false);

  const save = async () => {
    if (!draft.date || saving()) return;
    const fields = draftFields({ ...draft });
    setSaving(true);
    try {
      if (props.event) await sendUpdate(props.event.id, fields);
      else await sendCreate(fields);
    } catch {
      setSaving(false);
      return;
    }
    setSaving(false);
    props.onSaved();
  };

  return (
    <Modal class={styles.modal} label={props.event ? "Редактировать" : "Новое действие"} onClose={props.onClose}>
      <header class={styles.modalHeader}>
        <h2 class={styles.modalTitle}>{props.event ? "Редактировать" : "Новое действие"}</h2>
        <button type="button" class={styles.iconButton} onClick={() => props.onClose()}>
          ×
        </button>
      </header>
      <div class={styles.formRow}>
        <label class={styles.field}>
          Дата события
          <input type="date" class={styles.input} value={draft.date} onInput={(event) => setDraft("date", event.currentTarget.value)} />
        </label>
        <label class={styles.field}>
          Тип
          <select class={styles.input} value={draft.eventType} onChange={(event) => setDraft("eventType", event.currentTarget.value)}>
            <For each={CHART_EVENT_TYPES}>{(type) => <option value={type.key}>{type.label}</option>}</For>
          </select>
        </label>
      </div>
      <label class={styles.field}>
        Описание
        <input
          class={styles.input}
          placeholder="Описание действия..."
          value={draft.description}
          onInput={(event) => setDraft("description", event.currentTarget.value)}
          onKeyDown={(event) => {
            if (event.key === "Enter") void save();
          }}
        />
      </label>
      <div class={styles.field}>
        Режим
        <div class={styles.radios}>
          <label>
            <input type="radio" name="mode" checked={draft.mode === "plan"} onChange={() => setDraft("mode", "plan")} /> План (запланировано)
          </label>
          <label>
            <input type="radio" name="mode" checked={draft.mode === "fact"} onChange={() => setDraft("mode", "fact")} /> Факт (уже произошло)
          </label>
        </div>
      </div>
      <Show when={draft.mode === "plan"}>
        <label class={styles.field}>
          Дата напоминания
          <input
            type="date"
            class={styles.input}
            value={draft.reminderDate}
            onInput={(event) => setDraft("reminderDate", event.currentTarget.value)}
          />
        </label>
      </Show>
      <CheckList
        title="Артикулы: "
        items={props.skus.map((sku) => ({ value: sku.nm_id, label: `${shortName(sku.name)} (${sku.nm_id})` }))}
        chosen={draft.skuIds}
        onChange={(chosen) => setDraft("skuIds", chosen)}
      />
      <Show when={props.campaigns.length > 0}>
        <CheckList
          title="Кампании: "
          items={props.campaigns.map((campaign) => ({ value: campaign, label: `Кампания ${campaign}` }))}
          chosen={draft.campaignIds}
          onChange={(chosen) => setDraft("campaignIds", chosen)}
        />
      </Show>
      <footer class={styles.modalActions}>
        <button type="button" class={styles.button} onClick={() => props.onClose()}>
          Отмена
        </button>
        <button type="button" class={styles.primaryButton} disabled={saving() || !draft.date} onClick={() => void save()}>
          {saving() ? "..." : props.event ? "Сохранить" : "Создать"}
        </button>
      </footer>
    </Modal>
  );
}
