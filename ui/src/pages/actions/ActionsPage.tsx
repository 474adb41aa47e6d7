// The route "/actions": the merchant's journal and to-do board of business actions, as a list or
// a kanban board, with the due reminders, the editor and the before/after impact of a done action.
import { createSignal, For, onMount, Show } from "solid-js";
import { delete_chart_event, get_campaign_ids, get_chart_events, get_unique_skus } from "../../api/commands";
import { addDays } from "../../shared/dates";
import { CHART_EVENT_TYPES, chartEventTypeColour, chartEventTypeLabel, type ChartEvent, type ChartEventStatus } from "../../shared/chartEventTypes";
import { utcToday } from "../../shared/dates";
import ActionEditorModal, { type Sku } from "./ActionEditor";
import ImpactPanel from "./ImpactPanel";
import Kanban from "./Kanban";
import { dueReminders, fieldsOf, matchesFilters, postponed, sendUpdate, STATUSES, withStatus, type ActionFields } from "./reminders";
import styles from "./ActionsPage.module.css";

const CAMPAIGN_DAYS = 90;

export default function ActionsPage() {
  const [events, setEvents] = createSignal<ChartEvent[]>([]);
  const [skus, setSkus] = createSignal<Sku[]>([]);
  const [campaigns, setCampaigns] = createSignal<number[]>([]);
  const [view, setView] = createSignal<"list" | "kanban">("kanban");
  const [search, setSearch] = createSignal("");
  const [typeFilter, setTypeFilter] = createSignal("");
  const [statusFilter, setStatusFilter] = createSignal("");
  // `undefined`: closed; `null`: a new action.
  const [editing, setEditing] = createSignal<ChartEvent | null | undefined>(undefined);
  const [remindersOpen, setRemindersOpen] = createSignal(true);
  const [impactEvent, setImpactEvent] = createSignal<ChartEvent | null>(null);

  const loadEvents = async () => {
    try {
      setEvents(await get_chart_events<ChartEvent[]>());
    } catch {
      // The list stays as it was.
    }
  };

  onMount(() => {
    void loadEvents();
    get_unique_skus<Sku[]>().then(setSkus, () => {});
    const today = utcToday();
    get_campaign_ids(addDays(today, -CAMPAIGN_DAYS), today).then(setCampaigns, () => {});
  });

  /** Sends the whole changed action; only a successful change reloads. */
  const update = async (event: ChartEvent, fields: ActionFields) => {
    try {
      await sendUpdate(event.id, fields);
    } catch {
      return;
    }
    void loadEvents();
  };

  const changeStatus = (event: ChartEvent, status: ChartEventStatus) => void update(event, withStatus(event, status, utcToday()));

  const remove = async (event: ChartEvent) => {
    try {
      await delete_chart_event(event.id);
    } catch {
      return;
    }
    void loadEvents();
  };

  const shown = () => events().filter((event) => matchesFilters(event, search(), typeFilter(), statusFilter()));
  const reminders = () => dueReminders(events(), utcToday());
  const toggleImpact = (event: ChartEvent) => setImpactEvent((open) => (open?.id === event.id ? null : event));

  return (
    <div class={styles.page}>
      <header class={styles.header}>
        <h1 class={styles.title}>Действия</h1>
        <div class={styles.headerActions}>
          <div class={styles.switch}>
            <button type="button" class={view() === "list" ? styles.switchActive : styles.switchButton} onClick={() => setView("list")}>
              Список
            </button>
            <button type="button" class={view() === "kanban" ? styles.switchActive : styles.switchButton} onClick={() => setView("kanban")}>
              Kanban
            </button>
          </div>
          <button type="button" class={styles.primaryButton} onClick={() => setEditing(null)}>
            + Действие
          </button>
        </div>
      </header>

      <Show when={reminders().length > 0}>
        <section class={styles.reminders}>
          <button type="button" class={styles.remindersHeader} onClick={() => setRemindersOpen((open) => !open)}>
            Напоминания ({reminders().length}) <span class={styles.muted}>{remindersOpen() ? "свернуть" : "развернуть"}</span>
          </button>
          <Show when={remindersOpen()}>
            <For each={reminders()}>
              {(event) => {
                const overdue = () => event.planned_date! < utcToday();
                return (
                  <div class={overdue() ? styles.reminderOverdue : styles.reminder} data-id={event.id}>
                    <span class={styles.dot} style={{ background: chartEventTypeColour(event.event_type) }} />
                    <span>{event.planned_date}</span>
                    <span>{chartEventTypeLabel(event.event_type)}</span>
                    <span class={styles.reminderText}>{event.description || "—"}</span>
                    <Show when={overdue()}>
                      <span class={styles.overdueTag}>просрочено</span>
                    </Show>
                    <button type="button" class={styles.smallButton} onClick={() => changeStatus(event, "completed")}>
                      Выполнено
                    </button>
                    <button type="button" class={styles.smallButton} onClick={() => void update(event, postponed(event, utcToday()))}>
                      +1 день
                    </button>
                    <button type="button" class={styles.smallButton} onClick={() => void update(event, { ...fieldsOf(event), status: "cancelled" })}>
                      Отмена
                    </button>
                  </div>
                );
              }}
            </For>
          </Show>
        </section>
      </Show>

      <div class={styles.filters}>
        <input
          class={styles.input}
          placeholder="Поиск по дате, типу, описанию, артикулу..."
          value={search()}
          onInput={(event) => setSearch(event.currentTarget.value)}
        />
        <select class={styles.input} aria-label="Тип" value={typeFilter()} onChange={(event) => setTypeFilter(event.currentTarget.value)}>
          <option value="">Все типы</option>
          <For each={CHART_EVENT_TYPES}>{(type) => <option value={type.key}>{type.label}</option>}</For>
        </select>
        <select class={styles.input} aria-label="Статус" value={statusFilter()} onChange={(event) => setStatusFilter(event.currentTarget.value)}>
          <option value="">Все статусы</option>
          <For each={STATUSES}>{(status) => <option value={status.key}>{status.label}</option>}</For>
        </select>
      </div>

      <Show
        when={view() === "list"}
        fallback={<Kanban events={shown()} onOpen={(event) => setEditing(event)} onMove={changeStatus} />}
      >
        <Show when={shown().length > 0} fallback={<p class={styles.muted}>Нет действий</p>}>
          <table class={styles.table}>
            <thead>
              <tr>
                <th />
                <th>Дата</th>
                <th>Тип</th>
                <th>Описание</th>
                <th>Статус</th>
                <th>Напомн.</th>
                <th>SKU</th>
                <th />
              </tr>
            </thead>
            <tbody>
              <For each={shown()}>
                {(event) => (
                  <tr data-id={event.id}>
                    <td>
                      <span class={styles.dot} style={{ background: chartEventTypeColour(event.event_type) }} />
                    </td>
                    <td>{event.date}</td>
                    <td>{chartEventTypeLabel(event.event_type)}</td>
                    <td class={styles.description} title={event.description}>
                      {event.description || "—"}
                    </td>
                    <td>
                      <select
                        class={styles.statusSelect}
                        aria-label="Статус действия"
                        value={event.status}
                        onChange={(change) => changeStatus(event, change.currentTarget.value as ChartEventStatus)}
                      >
                        <For each={STATUSES}>{(status) => <option value={status.key}>{status.label}</option>}</For>
                      </select>
                    </td>
                    <td>{event.planned_date ?? "—"}</td>
                    <td>
                      <span class={styles.tag} title={event.sku_ids.join(", ") || undefined}>
                        {event.sku_ids.length > 0 ? `${event.sku_ids.length} SKU` : "все"}
                      </span>
                    </td>
                    <td class={styles.rowButtons}>
                      <Show when={event.status === "completed"}>
                        <button
                          type="button"
                          class={impactEvent()?.id === event.id ? styles.iconButtonActive : styles.iconButton}
                          title="Аналитика до/после"
                          onClick={() => toggleImpact(event)}
                        >
                          ☰
                        </button>
                      </Show>
                      <button type="button" class={styles.iconButton} title="Редактировать" onClick={() => setEditing(event)}>
                        ✎
                      </button>
                      <button type="button" class={styles.iconButton} title="Удалить" onClick={() => void remove(event)}>
                        ×
                      </button>
                    </td>
                  </tr>
                )}
              </For>
            </tbody>
          </table>
        </Show>
      </Show>

      <Show when={impactEvent()} keyed>
        {(event) => <ImpactPanel event={event} onClose={() => setImpactEvent(null)} />}
      </Show>

      <Show when={editing() !== undefined}>
        <ActionEditorModal
          event={editing() ?? null}
          skus={skus()}
          campaigns={campaigns()}
          onClose={() => setEditing(undefined)}
          onSaved={() => {
            setEditing(undefined);
            void loadEvents();
          }}
        />
      </Show>
    </div>
  );
}
