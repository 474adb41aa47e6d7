// The lines under an import's controls: what is running, the last error and the last success.
import { For, Show } from "solid-js";
import finance from "../shared/finance.module.css";

export function StatusLines(props: { busy: boolean; busyText: string; error: string; success: string }) {
  return (
    <>
      <Show when={props.busy}>
        <p>{props.busyText}</p>
      </Show>
      <Show when={props.error}>
        <p class={finance.errorLine}>{props.error}</p>
      </Show>
      <Show when={props.success}>
        <p class={finance.good}>{props.success}</p>
      </Show>
    </>
  );
}

/** A table's header row of plain titles. */
export function HeaderRow(props: { titles: string[] }) {
  return (
    <thead>
      <tr>
        <For each={props.titles}>{(title) => <th>{title}</th>}</For>
      </tr>
    </thead>
  );
}
