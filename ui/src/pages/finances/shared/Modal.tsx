// The finance page's dialogs: a titled modal in the shared frame (a click on the overlay beside it
// closes it), and the editor form built on it, whose "Сохранить" validates, runs the save, reports a
// failure inside the dialog and on success lets the owner reload before it closes.
import { createSignal, Show, type JSX } from "solid-js";
import controls from "../../../shared/controls.module.css";
import { Modal as Frame } from "../../../shared/Modal";
import styles from "./finance.module.css";

export interface ModalProps {
  title: JSX.Element;
  onClose: () => void;
  wide?: boolean;
  children: JSX.Element;
}

export function Modal(props: ModalProps) {
  return (
    <Frame class={props.wide ? `${styles.dialog} ${styles.dialogWide}` : styles.dialog} onClose={props.onClose}>
      <h2 class={styles.dialogTitle}>{props.title}</h2>
      {props.children}
    </Frame>
  );
}

export interface EditorModalProps {
  title: string;
  onClose: () => void;
  /** The first failed check's text, or null when the form may be saved. */
  validate?: () => string | null;
  save: () => Promise<unknown>;
  /** The owner's reload, called after a successful save and before the dialog closes. */
  onSaved: () => void;
  children: JSX.Element;
}

export function EditorModal(props: EditorModalProps) {
  const [saving, setSaving] = createSignal(false);
  const [error, setError] = createSignal<string | null>(null);

  const submit = async () => {
    const problem = props.validate?.() ?? null;
    setError(problem);
    if (problem) return;
    setSaving(true);
    try {
      await props.save();
    } catch (failure) {
      setError(String(failure));
      return;
    } finally {
      setSaving(false);
    }
    props.onSaved();
    props.onClose();
  };

  return (
    <Modal title={props.title} onClose={props.onClose}>
      <form
        class={styles.form}
        onSubmit={(event) => {
          event.preventDefault();
          void submit();
        }}
      >
        {props.children}
        <ErrorLine text={error()} />
        <div class={styles.dialogButtons}>
          <button type="button" class={controls.button} disabled={saving()} onClick={() => props.onClose()}>
            Отмена
          </button>
          <button type="submit" class={controls.primaryButton} disabled={saving()}>
            {saving() ? "Сохранение..." : "Сохранить"}
          </button>
        </div>
      </form>
    </Modal>
  );
}

/** A labelled field of an editor form. */
export function Field(props: { label: string; children: JSX.Element; wide?: boolean }) {
  return (
    <label class={styles.field} classList={{ [styles.fieldWide]: props.wide }}>
      <span class={styles.fieldLabel}>{props.label}</span>
      {props.children}
    </label>
  );
}

/** The red line that shows a failed command's text as it came. */
export function ErrorLine(props: { text: string | null }) {
  return (
    <Show when={props.text}>
      <div class={styles.errorLine} role="alert">
        {props.text}
      </div>
    </Show>
  );
}

/** The "Закрыть" row that ends a read-only dialog. */
export function CloseBar(props: { onClose: () => void }) {
  return (
    <div class={styles.dialogButtons}>
      <button type="button" class={controls.button} onClick={() => props.onClose()}>
        Закрыть
      </button>
    </div>
  );
}
