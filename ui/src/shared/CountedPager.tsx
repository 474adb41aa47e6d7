// The pager under a table read a page at a time: "Страница p из n • Всего: N" with the steps to the
// page before and after, shown only when there is more than one page.
import { Show } from "solid-js";
import controls from "./controls.module.css";
import styles from "./CountedPager.module.css";

export interface CountedPagerProps {
  page: number;
  pages: number;
  total: number;
  onStep: (step: 1 | -1) => void;
}

export default function CountedPager(props: CountedPagerProps) {
  return (
    <Show when={props.pages > 1}>
      <div class={styles.pager}>
        <span>{`Страница ${props.page} из ${props.pages} • Всего: ${props.total}`}</span>
        <button type="button" class={controls.button} disabled={props.page === 1} onClick={() => props.onStep(-1)}>
          ← Пред.
        </button>
        <button type="button" class={controls.button} disabled={props.page === props.pages} onClick={() => props.onStep(1)}>
          След. →
        </button>
      </div>
    </Show>
  );
}
