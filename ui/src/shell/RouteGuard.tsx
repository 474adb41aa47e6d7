// Holds a data page back until the first status answer, so that it never draws from a store
// that knows nothing yet, and until the start-up redirect has settled; once open it stays open.
import { Show, type ParentProps } from "solid-js";
import { SyncStore } from "../stores/sync";
import { useStartChecked } from "./start_check";
import styles from "./RouteGuard.module.css";

export default function RouteGuard(props: ParentProps) {
  const startChecked = useStartChecked();
  return (
    <Show when={SyncStore.status !== null && startChecked()} fallback={<div class={styles.loader}>Загрузка...</div>}>
      {props.children}
    </Show>
  );
}
