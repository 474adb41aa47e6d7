// What every settings tab does alike: one status line that may clear itself, the browser's
// confirmation before a delete, and editing one row's value in place (the two-step buttons of
// the vault's destructive actions are in twoStep.tsx).
import { createSignal, onCleanup, onMount, Show, type JSX } from "solid-js";
import { createNumberField, NumberInput } from "./NumberField";
import type { NumberRule } from "./numbers";
import { errorText, withErrorPrefix } from "../../shared/errorPrefix";
import styles from "./SettingsPage.module.css";

export type StatusKind = "success" | "error";

export interface Status {
  text: () => string;
  kind: () => StatusKind;
  success: (text: string) => void;
  error: (text: string) => void;
  clear: () => void;
}

/** A tab's status line; with `clearAfterMs` each text disappears that long after it was set. */
export function createStatus(clearAfterMs?: number): Status {
  const [text, setText] = createSignal("");
  const [kind, setKind] = createSignal<StatusKind>("success");
  let timer: ReturnType<typeof setTimeout> | undefined;
  onCleanup(() => clearTimeout(timer));
  const show = (nextKind: StatusKind, nextText: string) => {
    setKind(nextKind);
    setText(nextText);
    clearTimeout(timer);
    if (clearAfterMs !== undefined) timer = setTimeout(() => setText(""), clearAfterMs);
  };
  return {
    text,
    kind,
    success: (value) => show("success", value),
    error: (value) => show("error", value),
    clear: () => {
      clearTimeout(timer);
      setText("");
    },
  };
}

export function StatusLine(props: { status: Status }) {
  return (
    <Show when={props.status.text()}>
      <div class={props.status.kind() === "success" ? styles.statusSuccess : styles.statusError} role="status">
        {props.status.text()}
      </div>
    </Show>
  );
}

/**
 * A tab's changes: each runs, shows its success text and reloads the tab, or shows the failure
 * after `prefix`; the answer says whether it worked.
 */
export function createChange(status: Status, reload: () => void) {
  return async (run: () => Promise<string>, prefix = "Ошибка: "): Promise<boolean> => {
    try {
      status.success(await run());
    } catch (failure) {
      status.error(withErrorPrefix(prefix, errorText(failure)));
      return false;
    }
    reload();
    return true;
  };
}

/** Loads a tab's lists on mount and after each successful change; a failed load shows "Ошибка: ". */
export function createTabLoad(status: Status, fetch: () => Promise<void>) {
  const load = async () => {
    try {
      await fetch();
    } catch (failure) {
      status.error(withErrorPrefix("Ошибка: ", errorText(failure)));
    }
  };
  onMount(() => void load());
  return createChange(status, () => void load());
}

/** The web view's confirmation dialog. */
export const confirmed = (question: string): boolean => window.confirm(question);

/** Which one row of a table is being edited, by its composite key, and the typed value of its
 * field (read with `rule`). */
export function createRowEditing(rule?: NumberRule) {
  const [key, setKey] = createSignal<string | null>(null);
  const field = createNumberField(rule);
  return {
    key,
    field,
    isEditing: (rowKey: string) => key() === rowKey,
    start: (rowKey: string, current: number) => {
      setKey(rowKey);
      field.setText(String(current));
    },
    stop: () => setKey(null),
  };
}

export type RowEditing = ReturnType<typeof createRowEditing>;

/** The value cell of an editable row: the shown value, or the typed field while editing. */
export function EditableValue(props: { editing: RowEditing; rowKey: string; onSave: () => void; children: JSX.Element }) {
  return (
    <Show when={props.editing.isEditing(props.rowKey)} fallback={props.children}>
      <NumberInput field={props.editing.field} class={styles.inputInline} onEnter={props.onSave} autofocus />
    </Show>
  );
}

/** "Изм." and "Уд.", or "Сохр." and "Отм." while the row is being edited. */
export function RowButtons(props: { editing: RowEditing; rowKey: string; current: number; onSave: () => void; onDelete: () => void }) {
  return (
    <Show
      when={props.editing.isEditing(props.rowKey)}
      fallback={
        <div class={styles.actions}>
          <button type="button" class={styles.btnEdit} onClick={() => props.editing.start(props.rowKey, props.current)}>
            Изм.
          </button>
          <button type="button" class={styles.btnDanger} onClick={() => props.onDelete()}>
            Уд.
          </button>
        </div>
      }
    >
      <div class={styles.actions}>
        <button type="button" class={styles.btnEdit} onClick={() => props.onSave()}>
          Сохр.
        </button>
        <button type="button" class={styles.btnSecondary} onClick={() => props.editing.stop()}>
          Отм.
        </button>
      </div>
    </Show>
  );
}
