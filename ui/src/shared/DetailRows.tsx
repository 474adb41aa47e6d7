// A record's lines as a two-column table of label and value, in the look of the page's own style
// module: its `detailTable`, `labelCol` and `valueCol` classes.
import { For } from "solid-js";

export interface DetailRowsProps {
  rows: [label: string, value: string][];
  styles: CSSModuleClasses;
}

export function DetailRows(props: DetailRowsProps) {
  return (
    <table class={props.styles.detailTable}>
      <tbody>
        <For each={props.rows}>
          {([label, value]) => (
            <tr>
              <td class={props.styles.labelCol}>{label}</td>
              <td class={props.styles.valueCol}>{value}</td>
            </tr>
          )}
        </For>
      </tbody>
    </table>
  );
}
