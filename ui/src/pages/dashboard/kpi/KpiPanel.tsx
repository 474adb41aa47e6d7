// The user-arranged panel of a tab: featured cards above a searchable pool of the whole set. The
// tab gives the models of each id and hears chart toggles and featured changes; the panel keeps
// the arrangement in local storage.
import { createSignal, For, onMount, Show } from "solid-js";
import { countRu } from "../../../shared/plural";
import type { MetricCatalogue } from "./catalogues";
import KpiCard, { DeltaText } from "./KpiCard";
import {
  movedFeatured,
  readFeatured,
  readPoolCollapsed,
  toggledFeatured,
  writeFeatured,
  writePoolCollapsed,
} from "./arrangement";
import { unitSuffix, type KpiCardModel, type PoolRowModel } from "./models";
import styles from "./Kpi.module.css";

export interface KpiPanelProps {
  catalogue: MetricCatalogue;
  cardModel: (id: string) => KpiCardModel;
  poolRow: (id: string) => PoolRowModel;
  onToggleChart: (id: string) => void;
  /** Called with the featured ids once when the panel starts and after every change. */
  onFeaturedChange: (ids: string[]) => void;
}

/** "1 метрика", "2 метрики", "32 метрики". */
const metricCount = (count: number): string => countRu(count, "метрика", "метрики", "метрик");

/** The pool's counter of a group: "k / n в панели" when some are featured, else "n метрик". */
export const groupCounter = (featured: number, total: number): string =>
  featured > 0 ? `${featured} / ${total} в панели` : metricCount(total);

export default function KpiPanel(props: KpiPanelProps) {
  const [featured, setFeatured] = createSignal(readFeatured(props.catalogue));
  const [collapsed, setCollapsed] = createSignal(readPoolCollapsed());
  const [search, setSearch] = createSignal("");
  const [dragged, setDragged] = createSignal<string | null>(null);
  const [dragOver, setDragOver] = createSignal<string | null>(null);
  let searchInput: HTMLInputElement | undefined;

  onMount(() => props.onFeaturedChange(featured()));

  const change = (ids: string[]) => {
    setFeatured(ids);
    writeFeatured(props.catalogue, ids);
    props.onFeaturedChange(ids);
  };
  const setPoolCollapsed = (next: boolean) => {
    setCollapsed(next);
    writePoolCollapsed(next);
  };

  const allIds = () => [...new Set(props.catalogue.groups.flatMap((group) => group.ids))];
  const titleOf = (id: string) => props.catalogue.entries.find((entry) => entry.id === id)?.title ?? id;
  const matching = (ids: string[]) => {
    const needle = search().trim().toLowerCase();
    return ids.filter((id) => titleOf(id).toLowerCase().includes(needle));
  };

  const addMetric = () => {
    setPoolCollapsed(false);
    requestAnimationFrame(() => {
      searchInput?.focus();
      searchInput?.scrollIntoView?.({ behavior: "smooth", block: "center" });
    });
  };

  const drop = (event: DragEvent, target: string) => {
    event.preventDefault();
    const id = dragged() ?? event.dataTransfer?.getData("text/plain");
    if (!id || id === target) return;
    const box = (event.currentTarget as HTMLElement).getBoundingClientRect();
    change(movedFeatured(featured(), id, target, event.clientX > box.left + box.width / 2));
  };

  return (
    <section class={styles.panel} aria-label="Главные метрики">
      <div class={styles.head}>
        <h3 class={styles.headTitle}>Главные метрики</h3>
        <span class={styles.muted}>{featured().length}</span>
        <button
          type="button"
          class={styles.textButton}
          title="Вернуть набор по умолчанию"
          onClick={() => change([...props.catalogue.defaultFeatured])}
        >
          ⟳ По умолчанию
        </button>
      </div>

      <Show
        when={featured().length > 0}
        fallback={
          <p class={styles.empty}>
            Панель пуста. Добавьте важные метрики из пула ниже — они появятся здесь крупно, с трендом и сравнением.
          </p>
        }
      >
        <div class={styles.grid}>
          <For each={featured()}>
            {(id) => (
              <KpiCard
                model={props.cardModel(id)}
                dragOver={dragOver() === id}
                onToggleChart={() => props.onToggleChart(id)}
                onRemove={() => change(featured().filter((other) => other !== id))}
                onDragStart={(event) => {
                  setDragged(id);
                  if (event.dataTransfer) {
                    event.dataTransfer.effectAllowed = "move";
                    event.dataTransfer.setData("text/plain", id);
                  }
                }}
                onDragOver={(event) => {
                  event.preventDefault();
                  setDragOver(id);
                }}
                onDrop={(event) => drop(event, id)}
                onDragEnd={() => {
                  setDragged(null);
                  setDragOver(null);
                }}
              />
            )}
          </For>
          <button type="button" class={styles.addCard} onClick={addMetric}>
            ＋ Добавить метрику
          </button>
        </div>
      </Show>

      <div class={styles.pool}>
        <div class={styles.poolHead}>
          <button type="button" class={styles.textButton} aria-expanded={!collapsed()} onClick={() => setPoolCollapsed(!collapsed())}>
            <span class={styles.chevron} classList={{ [styles.chevronCollapsed]: collapsed() }} aria-hidden="true">
              ▾
            </span>{" "}
            Все метрики <span class={styles.muted}>{allIds().length}</span>
          </button>
          <span class={styles.muted}>
            {collapsed() ? `пул свёрнут · ${metricCount(allIds().length)}` : "нажмите на строку, чтобы добавить в панель"}
          </span>
        </div>
        <Show when={!collapsed()}>
          <input
            ref={searchInput}
            type="search"
            class={styles.search}
            placeholder="Поиск метрики…"
            value={search()}
            onInput={(event) => setSearch(event.currentTarget.value)}
          />
          <For each={props.catalogue.groups.filter((group) => matching(group.ids).length > 0)}>
            {(group) => (
              <div class={styles.group} role="group" aria-label={group.label}>
                <div class={styles.groupHead}>
                  <span>{group.label}</span>
                  <span class={styles.muted}>
                    {groupCounter(group.ids.filter((id) => featured().includes(id)).length, group.ids.length)}
                  </span>
                </div>
                <For each={matching(group.ids)}>
                  {(id) => <PoolRow id={id} model={props.poolRow(id)} featured={featured().includes(id)} onToggle={() => change(toggledFeatured(featured(), id))} />}
                </For>
              </div>
            )}
          </For>
        </Show>
      </div>
    </section>
  );
}

function PoolRow(props: { id: string; model: PoolRowModel; featured: boolean; onToggle: () => void }) {
  return (
    <button
      type="button"
      class={styles.poolRow}
      classList={{ [styles.poolRowFeatured]: props.featured }}
      title={props.featured ? "Убрать из панели" : "Добавить в панель"}
      data-id={props.id}
      onClick={() => props.onToggle()}
    >
      <span class={styles.poolTitle}>{props.model.title}</span>
      <span class={styles.poolValue}>
        {props.model.valueText}
        {unitSuffix(props.model.unit)}
        <Show when={props.model.secondary}>
          {(secondary) => (
            <>
              {" · "}
              {secondary().valueText}
              {unitSuffix(secondary().unit)}
            </>
          )}
        </Show>
      </span>
      <Show when={props.model.delta} fallback={<span class={styles.delta} data-sentiment="neutral">—</span>}>
        <DeltaText delta={props.model.delta} />
      </Show>
      <span class={styles.mark}>{props.featured ? "✓ ×" : "＋"}</span>
    </button>
  );
}
