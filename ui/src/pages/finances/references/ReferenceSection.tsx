// The frame of one reference list: title, note, the "new" button, the error line and the table.
import { Show, type JSX } from "solid-js";
import controls from "../../../shared/controls.module.css";
import { ErrorLine } from "../shared/Modal";
import shared from "../shared/finance.module.css";

export interface ReferenceSectionProps {
  title: string;
  note: string;
  newLabel: string;
  onNew: () => void;
  error: string | null;
  tools?: JSX.Element;
  /** The open editor, drawn outside the table. */
  dialog?: JSX.Element;
  children: JSX.Element;
}

export function ReferenceSection(props: ReferenceSectionProps) {
  return (
    <section class={shared.section}>
      <div class={shared.sectionHeader}>
        <div>
          <h3 class={shared.sectionTitle}>{props.title}</h3>
          <p class={shared.sectionNote}>{props.note}</p>
        </div>
        <button type="button" class={controls.primaryButton} onClick={() => props.onNew()}>
          {props.newLabel}
        </button>
      </div>
      {props.tools}
      <ErrorLine text={props.error} />
      <div class={shared.tableWrap}>
        <table class={shared.table}>{props.children}</table>
      </div>
      {props.dialog}
    </section>
  );
}

/** "Изменить" and "Удалить" of a row, with any buttons put before them. */
export function RowActions(props: { onEdit: () => void; onDelete: () => void; before?: JSX.Element }) {
  return (
    <div class={shared.rowButtons}>
      {props.before}
      <button type="button" class={shared.linkButton} onClick={() => props.onEdit()}>
        Изменить
      </button>
      <button type="button" class={`${shared.linkButton} ${shared.dangerButton}`} onClick={() => props.onDelete()}>
        Удалить
      </button>
    </div>
  );
}

/** One row across the table, shown when the list is empty and nothing is loading. */
export function EmptyRow(props: { when: boolean; columns: number; text: string }) {
  return (
    <Show when={props.when}>
      <tr>
        <td colSpan={props.columns} class={shared.empty}>
          {props.text}
        </td>
      </tr>
    </Show>
  );
}
