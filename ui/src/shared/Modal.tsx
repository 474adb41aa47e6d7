// The frame of every dialog: a dimmed overlay over the page and the dialog's box on it. A click on
// the overlay beside the box asks the owner to close it, one inside the box does not; what the box
// holds, its size and its inner layout are the dialog's own.
import type { JSX } from "solid-js";
import styles from "./Modal.module.css";

export interface ModalProps {
  /** Asked on a click on the overlay beside the box. */
  onClose: () => void;
  /** The box's own size and layout. */
  class?: string;
  /** The dialog's name: its text, or the id of the heading that holds it. */
  label?: string;
  labelledBy?: string;
  children: JSX.Element;
}

export function Modal(props: ModalProps) {
  return (
    <div
      class={styles.overlay}
      data-testid="modal-overlay"
      onClick={(event) => {
        if (event.target === event.currentTarget) props.onClose();
      }}
    >
      <div
        class={props.class ? `${styles.modal} ${props.class}` : styles.modal}
        role="dialog"
        aria-modal="true"
        aria-label={props.label}
        aria-labelledby={props.labelledBy}
      >
        {props.children}
      </div>
    </div>
  );
}
