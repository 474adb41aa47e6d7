// The logistics modals' frame: a dimmed overlay that closes on a click on itself (not inside),
// a heading with a "×" button and the body.
import type { JSX } from "solid-js";
import styles from "./logistics.module.css";

export interface DialogProps {
  title: JSX.Element;
  closeTitle: string;
  onClose: () => void;
  children: JSX.Element;
}

export function Dialog(props: DialogProps) {
  return (
    <div
      class={styles.overlay}
      data-testid="dialog-overlay"
      onClick={(event) => {
        if (event.target === event.currentTarget) props.onClose();
      }}
    >
      <div class={styles.dialog} role="dialog" aria-modal="true">
        <div class={styles.dialogHead}>
          <h2>{props.title}</h2>
          <button type="button" class={styles.closeX} title={props.closeTitle} aria-label="Закрыть" onClick={() => props.onClose()}>
            ×
          </button>
        </div>
        {props.children}
      </div>
    </div>
  );
}
