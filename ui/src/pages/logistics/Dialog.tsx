// The logistics modals: the shared frame, which closes on a click beside the dialog, with a heading
// and a "×" button, the body and, where asked, a "Закрыть" button under it.
import { Show, type JSX } from "solid-js";
import controls from "../../shared/controls.module.css";
import { Modal } from "../../shared/Modal";
import styles from "./logistics.module.css";

export interface DialogProps {
  title: JSX.Element;
  closeTitle: string;
  onClose: () => void;
  /** A "Закрыть" button under the body too. */
  footerClose?: boolean;
  children: JSX.Element;
}

export function Dialog(props: DialogProps) {
  return (
    <Modal class={styles.dialog} onClose={props.onClose}>
      <div class={styles.dialogHead}>
        <h2>{props.title}</h2>
        <button type="button" class={styles.closeX} title={props.closeTitle} aria-label="Закрыть" onClick={() => props.onClose()}>
          ×
        </button>
      </div>
      {props.children}
      <Show when={props.footerClose}>
        <div class={styles.row}>
          <button type="button" class={controls.button} onClick={() => props.onClose()}>
            Закрыть
          </button>
        </div>
      </Show>
    </Modal>
  );
}
