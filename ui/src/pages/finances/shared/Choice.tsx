// The drop-downs the finance forms repeat: one over a vocabulary of values and labels, one over
// rows picked by id.
import { For } from "solid-js";

export interface ChoiceSelectProps {
  /** Values and their labels, in the order shown. */
  labels: Record<string, string>;
  value: string;
  onChange: (value: string) => void;
  /** A first option with the empty value, when choosing nothing is allowed. */
  empty?: string;
  label?: string;
}

export function ChoiceSelect(props: ChoiceSelectProps) {
  return (
    <select aria-label={props.label} value={props.value} onChange={(event) => props.onChange(event.currentTarget.value)}>
      {props.empty !== undefined && <option value="">{props.empty}</option>}
      <For each={Object.entries(props.labels)}>
        {([value, label]) => (
          <option value={value} selected={props.value === value}>
            {label}
          </option>
        )}
      </For>
    </select>
  );
}

export interface IdSelectProps {
  items: { id?: number; name: string }[];
  value: number | null;
  onChange: (id: number | null) => void;
  empty: string;
  label?: string;
}

export function IdSelect(props: IdSelectProps) {
  return (
    <select
      aria-label={props.label}
      value={props.value ?? ""}
      onChange={(event) => props.onChange(event.currentTarget.value === "" ? null : Number(event.currentTarget.value))}
    >
      <option value="">{props.empty}</option>
      <For each={props.items}>
        {(item) => (
          <option value={String(item.id)} selected={props.value === item.id}>
            {item.name}
          </option>
        )}
      </For>
    </select>
  );
}
