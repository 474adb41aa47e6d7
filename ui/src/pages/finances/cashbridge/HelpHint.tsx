// A "?" dot whose pop-up opens 6 px below it while the pointer is over it.
import { createSignal, For, Show } from "solid-js";
import { HELP, type HelpKey } from "./help";
import styles from "./cashbridge.module.css";

export default function HelpHint(props: { key: HelpKey; shown: boolean }) {
  const [at, setAt] = createSignal<{ left: number; top: number } | null>(null);
  const open = (event: MouseEvent) => {
    const box = (event.currentTarget as HTMLElement).getBoundingClientRect();
    setAt({ left: Math.max(8, Math.min(box.left, window.innerWidth - 360)), top: box.bottom + 6 });
  };
  return (
    <Show when={props.shown}>
      <span class={styles.helpDot} data-testid={`help-${props.key}`} onMouseEnter={open} onMouseLeave={() => setAt(null)}>
        ?
        <Show when={at()}>
          {(place) => (
            <span class={styles.helpPop} style={{ left: `${place().left}px`, top: `${place().top}px` }} role="tooltip">
              <b>{HELP[props.key].title}</b>
              <For each={HELP[props.key].lines}>{(line) => <span>{line}</span>}</For>
            </span>
          )}
        </Show>
      </span>
    </Show>
  );
}
