// The tab's editors in the shared dialog frame, with their labelled field row, footer, saving and
// error banner: a click on the backdrop or on "✕" closes, a click inside the dialog does not.
import { createSignal, Show, type JSX, type ParentProps } from "solid-js";
import { Modal } from "../../../shared/Modal";
import { errorText } from "../../../shared/errorPrefix";
import styles from "./ResponseTemplatesTab.module.css";

export function ResponseModal(props: ParentProps<{ title: string; onClose: () => void; footer?: JSX.Element }>) {
  return (
    <Modal class={styles.modal} label={props.title} onClose={props.onClose}>
      <div class={styles.modalHeader}>
        <h3 class={styles.modalTitle}>{props.title}</h3>
        <button type="button" class={styles.modalClose} aria-label="Закрыть" onClick={() => props.onClose()}>
          ✕
        </button>
      </div>
      <div class={styles.modalBody}>{props.children}</div>
      {props.footer && <div class={styles.modalFooter}>{props.footer}</div>}
    </Modal>
  );
}

export function ResponseField(props: ParentProps<{ label: string; hint?: JSX.Element }>) {
  return (
    <label class={styles.fieldRow}>
      <span class={styles.fieldLabel}>
        {props.label}
        {props.hint}
      </span>
      {props.children}
    </label>
  );
}

/** The editors' footer: "Отмена" and the save button, which says "Сохранение…" while saving. */
export function EditorFooter(props: { label: string; saving: boolean; disabled: boolean; onSave: () => void; onClose: () => void }) {
  return (
    <>
      <button type="button" class={styles.secondaryBtn} onClick={() => props.onClose()}>
        Отмена
      </button>
      <button type="button" class={styles.primaryBtn} disabled={props.saving || props.disabled} onClick={() => props.onSave()}>
        {props.saving ? "Сохранение…" : props.label}
      </button>
    </>
  );
}

/** An editor's saving: busy while it runs; success hands on to `onSaved`, a failure fills the banner. */
export function createEditorSave(save: () => Promise<unknown>, onSaved: () => void) {
  const [saving, setSaving] = createSignal(false);
  const [error, setError] = createSignal<string | null>(null);
  const run = async () => {
    setSaving(true);
    setError(null);
    try {
      await save();
      onSaved();
    } catch (failure) {
      setError(errorText(failure));
    } finally {
      setSaving(false);
    }
  };
  return { saving, error, run };
}

/** The sentence that refuses what a field holds, under the field. */
export function FieldProblem(props: { text: string | null | undefined }) {
  return (
    <Show when={props.text}>
      <span class={styles.fieldProblem} role="alert">
        {props.text}
      </span>
    </Show>
  );
}

export function ErrorBanner(props: { error: string | null }) {
  return (
    <Show when={props.error}>
      <div class={styles.errorBanner}>Ошибка: {props.error}</div>
    </Show>
  );
}
