// A preview row's category: its name on a button that looks like the picker, turned into the one
// picker of the table while the row is being edited, so that a statement of thousands of rows
// holds one drop-down instead of one per row.
import { onCleanup, Show } from "solid-js";
import CategorySelect from "../shared/CategorySelect";
import { categoryLabel } from "../shared/categories";
import type { DdsCategoryRow, FlowType } from "../shared/types";
import styles from "./import.module.css";

const PLACEHOLDER = "— без категории —";

export interface StatementCategoryProps {
  categories: DdsCategoryRow[];
  value: number | null;
  flow: FlowType;
  editing: boolean;
  // Asked to open this row's picker (true) or to close it (false; a close of a row no longer edited
  // must change nothing).
  onEdit: (editing: boolean) => void;
  onChange: (id: number | null) => void;
}

/** Focuses the picker once it stands in the page and opens its list where the browser can, the click that asked for it being recent. */
function openPicker(select: HTMLSelectElement) {
  select.focus();
  try {
    select.showPicker?.();
  } catch {
    // Without the list open, the focused picker opens on the next click or key.
  }
}

export default function StatementCategory(props: StatementCategoryProps) {
  return (
    <Show
      when={props.editing}
      fallback={
        <button type="button" class={styles.categoryButton} aria-label="Категория" onClick={() => props.onEdit(true)}>
          {categoryLabel(props.categories, props.flow, props.value, PLACEHOLDER)}
        </button>
      }
    >
      <EditedCategory {...props} />
    </Show>
  );
}

// The picker, open while it lives; when it goes (a choice, a click elsewhere, or its row scrolled
// out of the window) the row is no longer edited.
function EditedCategory(props: StatementCategoryProps) {
  onCleanup(() => props.onEdit(false));
  return (
    <CategorySelect
      categories={props.categories}
      value={props.value}
      flow={props.flow}
      placeholder={PLACEHOLDER}
      label="Категория"
      ref={(select) => queueMicrotask(() => openPicker(select))}
      onBlur={() => props.onEdit(false)}
      onChange={(id) => {
        props.onChange(id);
        props.onEdit(false);
      }}
    />
  );
}
