// The frame of every dialog: a dimmed overlay over the page and the dialog's box on it. A click on
// the overlay beside the box asks the owner to close it, one inside the box does not; so does
// Escape, for the dialog on top when one opens over another. What the box holds, its size and its
// inner layout are the dialog's own.
import { onCleanup, onMount, type JSX } from "solid-js";
import styles from "./Modal.module.css";

// The open dialogs, the latest on top: Escape closes only the top one.
const openDialogs: object[] = [];

function closeOnEscape(onClose: () => void): void {
  const dialog = {};
  const onKey = (event: KeyboardEvent) => {
    if (event.key !== "Escape" || openDialogs.at(-1) !== dialog) return;
    event.preventDefault();
    onClose();
  };
  onMount(() => {
    openDialogs.push(dialog);
    document.addEventListener("keydown", onKey);
  });
  onCleanup(() => {
    document.removeEventListener("keydown", onKey);
    const at = openDialogs.indexOf(dialog);
    if (at >= 0) openDialogs.splice(at, 1);
  });
}

export interface ModalProps {
  /** Asked on a click on the overlay beside the box and on Escape. */
  onClose: () => void;
  /** The box's own size and layout. */
  class?: string;
  /** The dialog's name: its text, or the id of the heading that holds it. */
  label?: string;
  labelledBy?: string;
  children: JSX.Element;
}

export function Modal(props: ModalProps) {
  closeOnEscape(() => props.onClose());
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
