// A row of filter chips "{label} ({count})"; the active one is highlighted.
import { For } from "solid-js";
import styles from "./logistics.module.css";

export type Chip<K extends string> = [key: K, label: string, title?: string];

export interface FilterChipsProps<K extends string> {
  chips: Chip<K>[];
  active: K;
  count: (key: K) => number;
  onPick: (key: K) => void;
}

export function FilterChips<K extends string>(props: FilterChipsProps<K>) {
  return (
    <div class={styles.chips}>
      <For each={props.chips}>
        {([key, label, title]) => (
          <button type="button" class={props.active === key ? styles.chipActive : styles.chip} title={title} onClick={() => props.onPick(key)}>
            {label} ({props.count(key)})
          </button>
        )}
      </For>
    </div>
  );
}
