// Back and forward between the pages of a long list, with the page's place among them; drawn only
// when there is more than one page.
import { Show } from "solid-js";
import controls from "./controls.module.css";
import styles from "./Pager.module.css";

export interface PagerProps {
  page: number;
  pages: number;
  onPage: (page: number) => void;
  /** While a page is being read, neither way is open. */
  busy?: boolean;
}

export default function Pager(props: PagerProps) {
  return (
    <Show when={props.pages > 1}>
      <nav class={styles.pager} aria-label="Страницы">
        <button type="button" class={controls.button} disabled={props.busy || props.page <= 1} onClick={() => props.onPage(props.page - 1)}>
          « Назад
        </button>
        <span class={styles.place}>
          Страница {props.page} / {props.pages}
        </span>
        <button
          type="button"
          class={controls.button}
          disabled={props.busy || props.page >= props.pages}
          onClick={() => props.onPage(props.page + 1)}
        >
          Вперёд »
        </button>
      </nav>
    </Show>
  );
}
