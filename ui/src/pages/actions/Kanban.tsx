// The kanban board: four status columns of cards. A press that moves at least 5 px drags a copy of
// the card and drops it on the column under the pointer; a press that does not move opens the card.
import { createSignal, For, onCleanup, Show } from "solid-js";
import { chartEventTypeColour, chartEventTypeLabel, type ChartEvent, type ChartEventStatus } from "../../shared/chartEventTypes";
import { STATUSES } from "./reminders";
import styles from "./ActionsPage.module.css";

const DRAG_THRESHOLD_PX = 5;
const GHOST_TOP_OFFSET_PX = 20;

interface Press {
  event: ChartEvent;
  startX: number;
  startY: number;
  width: number;
}

export interface KanbanProps {
  events: ChartEvent[];
  onOpen: (event: ChartEvent) => void;
  onMove: (event: ChartEvent, status: ChartEventStatus) => void;
}

export default function Kanban(props: KanbanProps) {
  const columns = new Map<ChartEventStatus, HTMLElement>();
  const [press, setPress] = createSignal<Press | null>(null);
  const [dragging, setDragging] = createSignal(false);
  const [ghost, setGhost] = createSignal({ left: 0, top: 0 });
  const [target, setTarget] = createSignal<ChartEventStatus | null>(null);

  const columnAt = (x: number, y: number): ChartEventStatus | null => {
    for (const [status, element] of columns) {
      const rect = element.getBoundingClientRect();
      if (x >= rect.left && x <= rect.right && y >= rect.top && y <= rect.bottom) return status;
    }
    return null;
  };

  const move = (pointer: PointerEvent) => {
    const current = press();
    if (!current) return;
    if (!dragging() && Math.abs(pointer.clientX - current.startX) + Math.abs(pointer.clientY - current.startY) < DRAG_THRESHOLD_PX) return;
    setDragging(true);
    setGhost({ left: pointer.clientX - current.width / 2, top: pointer.clientY - GHOST_TOP_OFFSET_PX });
    const over = columnAt(pointer.clientX, pointer.clientY);
    setTarget(over !== current.event.status ? over : null);
  };

  const release = () => {
    const current = press();
    stopListening();
    if (!current) return;
    const dropOn = target();
    const dragged = dragging();
    setPress(null);
    setDragging(false);
    setTarget(null);
    if (!dragged) props.onOpen(current.event);
    else if (dropOn) props.onMove(current.event, dropOn);
  };

  const stopListening = () => {
    document.removeEventListener("pointermove", move);
    document.removeEventListener("pointerup", release);
  };
  onCleanup(stopListening);

  const start = (pointer: PointerEvent, event: ChartEvent) => {
    if (pointer.button !== 0) return;
    const width = (pointer.currentTarget as HTMLElement).getBoundingClientRect().width;
    setPress({ event, startX: pointer.clientX, startY: pointer.clientY, width });
    document.addEventListener("pointermove", move);
    document.addEventListener("pointerup", release);
  };

  const card = (event: ChartEvent) => (
    <>
      <div class={styles.cardDate}>{event.planned_date ?? event.date}</div>
      <div class={styles.cardType}>
        <span class={styles.dot} style={{ background: chartEventTypeColour(event.event_type) }} />
        {chartEventTypeLabel(event.event_type)}
      </div>
      <Show when={event.description}>
        <div class={styles.cardDescription}>{event.description}</div>
      </Show>
      <div class={styles.tags}>
        <For each={event.sku_ids}>{(sku) => <span class={styles.tag}>SKU {sku}</span>}</For>
        <For each={event.campaign_ids}>{(campaign) => <span class={styles.tag}>РК {campaign}</span>}</For>
      </div>
    </>
  );

  return (
    <div class={styles.kanban}>
      <For each={STATUSES}>
        {(status) => {
          const cards = () => props.events.filter((event) => event.status === status.key);
          return (
            <section
              ref={(element) => columns.set(status.key, element)}
              class={target() === status.key ? styles.columnTarget : styles.column}
              data-status={status.key}
            >
              <header class={styles.columnHeader} style={{ color: status.colour, "border-bottom-color": status.colour }}>
                {status.label} <span class={styles.columnCount}>{cards().length}</span>
              </header>
              <Show when={target() === status.key}>
                <div class={styles.dropHint}>Перетащите сюда</div>
              </Show>
              <For each={cards()}>
                {(event) => (
                  <article
                    class={dragging() && press()?.event === event ? styles.cardDragging : styles.card}
                    data-id={event.id}
                    onPointerDown={(pointer) => start(pointer, event)}
                  >
                    {card(event)}
                  </article>
                )}
              </For>
            </section>
          );
        }}
      </For>
      <Show when={dragging() && press()}>
        {(current) => (
          <article class={styles.ghost} style={{ left: `${ghost().left}px`, top: `${ghost().top}px`, width: `${current().width}px` }}>
            {card(current().event)}
          </article>
        )}
      </Show>
    </div>
  );
}
