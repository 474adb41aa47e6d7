// The rows that a settings import refused for a cell that is no number, each naming its line; the
// first ten are listed, the others counted.
import { For, Show } from "solid-js";
import styles from "./SettingsPage.module.css";

const LINES_SHOWN = 10;

export default function RefusedLines(props: { lines: string[] }) {
  return (
    <Show when={props.lines.length > 0}>
      <div class={styles.statusError} data-testid="refused-lines">
        <b>⚠ Строк с неверными значениями: {props.lines.length} (не будут импортированы)</b>
        <For each={props.lines.slice(0, LINES_SHOWN)}>{(line) => <div>{line}</div>}</For>
        <Show when={props.lines.length > LINES_SHOWN}>
          <div>… и ещё {props.lines.length - LINES_SHOWN}</div>
        </Show>
      </div>
    </Show>
  );
}
