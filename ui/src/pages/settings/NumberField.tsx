// A typed number of the settings forms: a text field, since a number input hands the page nothing
// for "1 500,50" or "1,5", read by the one reading when the form saves. What it cannot read saves
// nothing and is named beside the field until the text changes.
import { createSignal, createUniqueId, Show } from "solid-js";
import { typedNumber, type NumberRule } from "./numbers";
import styles from "./SettingsPage.module.css";

/** A field's text and, after a refused save, why it holds no number. */
export interface NumberField {
  text: () => string;
  setText: (text: string) => void;
  refusal: () => string;
}

/** A field with its own state; `read` gives its number, or null after naming the refusal. */
export function createNumberField(rule?: NumberRule) {
  const [text, setText] = createSignal("");
  const [refusal, setRefusal] = createSignal("");
  return {
    text,
    refusal,
    setText: (next: string) => {
      setText(next);
      setRefusal("");
    },
    read: (): number | null => {
      const typed = typedNumber(text(), rule);
      if ("value" in typed) return typed.value;
      setRefusal(typed.refused);
      return null;
    },
  };
}

export interface NumberInputProps {
  field: NumberField;
  class: string;
  id?: string;
  placeholder?: string;
  onEnter?: () => void;
  autofocus?: boolean;
}

/** The text input and, beside it, its refusal. */
export function NumberInput(props: NumberInputProps) {
  const refusalId = createUniqueId();
  return (
    <>
      <input
        type="text"
        inputMode="decimal"
        id={props.id}
        class={props.class}
        placeholder={props.placeholder}
        value={props.field.text()}
        aria-invalid={props.field.refusal() !== ""}
        aria-describedby={props.field.refusal() === "" ? undefined : refusalId}
        onInput={(event) => props.field.setText(event.currentTarget.value)}
        onKeyDown={(event) => {
          if (event.key === "Enter") props.onEnter?.();
        }}
        autofocus={props.autofocus}
      />
      <Show when={props.field.refusal()}>
        <span id={refusalId} class={styles.fieldError} role="alert">
          {props.field.refusal()}
        </span>
      </Show>
    </>
  );
}

/** A labelled number field of a form row. */
export function NumberGroup(props: Omit<NumberInputProps, "id" | "onEnter" | "autofocus"> & { label: string }) {
  const id = createUniqueId();
  return (
    <div class={styles.formGroup}>
      <label class={styles.formLabel} for={id}>
        {props.label}
      </label>
      <NumberInput field={props.field} class={props.class} id={id} placeholder={props.placeholder} />
    </div>
  );
}
