// The "?" of a metric: hovering shows its help entry in a box below the icon, kept inside the window.
import { createSignal, Show } from "solid-js";
import type { HelpEntry } from "../types";
import styles from "./Kpi.module.css";

/** Where the box goes: 6 px below the icon, its left edge kept 8 px inside the window for its width. */
export function popoverPosition(icon: { left: number; bottom: number }, windowWidth: number, onCard: boolean) {
  const reserve = onCard ? 340 : 320;
  return { top: icon.bottom + 6, left: Math.max(8, Math.min(icon.left, windowWidth - reserve)) };
}

export default function HelpPopover(props: { entry: HelpEntry; onCard?: boolean; inline?: boolean }) {
  const [position, setPosition] = createSignal<{ top: number; left: number } | null>(null);
  const show = (event: MouseEvent) => {
    const rect = (event.currentTarget as HTMLElement).getBoundingClientRect();
    setPosition(popoverPosition(rect, window.innerWidth, props.onCard ?? false));
  };

  return (
    <span
      class={props.inline ? styles.helpInline : styles.help}
      role="img"
      aria-label={`Справка: ${props.entry.title}`}
      onMouseEnter={show}
      onMouseLeave={() => setPosition(null)}
      onClick={(event) => event.stopPropagation()}
      onKeyDown={(event) => event.stopPropagation()}
    >
      ?
      <Show when={position()}>
        {(at) => (
          <div class={styles.helpBox} role="tooltip" style={{ top: `${at().top}px`, left: `${at().left}px` }}>
            <b>{props.entry.title}</b>
            <p>{props.entry.description}</p>
            <Show when={props.entry.formula}>
              <p>
                <span class={styles.muted}>Формула:</span> {props.entry.formula}
              </p>
            </Show>
            <Show when={props.entry.interpretation}>
              <p>{props.entry.interpretation}</p>
            </Show>
          </div>
        )}
      </Show>
    </span>
  );
}
