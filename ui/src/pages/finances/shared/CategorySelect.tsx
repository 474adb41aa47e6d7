// A drop-down over the category tree; answers the chosen id, or null for the placeholder.
import { For } from "solid-js";
import { categoryChoices } from "./categories";
import type { DdsCategoryRow, FlowType } from "./types";

export interface CategorySelectProps {
  categories: DdsCategoryRow[];
  value: number | null | undefined;
  onChange: (id: number | null) => void;
  flow?: FlowType | null;
  placeholder?: string;
  class?: string;
  label?: string;
  ref?: (select: HTMLSelectElement) => void;
  onBlur?: () => void;
}

export default function CategorySelect(props: CategorySelectProps) {
  const choices = () => categoryChoices(props.categories, props.flow);
  return (
    <select
      ref={(select) => props.ref?.(select)}
      class={props.class}
      aria-label={props.label}
      onBlur={() => props.onBlur?.()}
      value={props.value == null ? "" : String(props.value)}
      onChange={(event) => {
        const value = event.currentTarget.value;
        props.onChange(value === "" ? null : Number(value));
      }}
    >
      <option value="">{props.placeholder ?? "— без категории —"}</option>
      <For each={choices()}>
        {(choice) =>
          choice.kind === "option" ? (
            <option value={String(choice.id)} selected={props.value === choice.id}>
              {choice.name}
            </option>
          ) : (
            <optgroup label={choice.name}>
              <For each={choice.options}>
                {(option) => (
                  <option value={String(option.id)} selected={props.value === option.id}>
                    {option.name}
                  </option>
                )}
              </For>
            </optgroup>
          )
        }
      </For>
    </select>
  );
}
