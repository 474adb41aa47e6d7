// Holds a data page back until the first status answer, so that it never draws from a store
// that knows nothing yet; once open it stays open.
import { Show, type ParentProps } from "solid-js";
import { SyncStore } from "../stores/sync";
import styles from "./RouteGuard.module.css";

export default function RouteGuard(props: ParentProps) {
  return (
    <Show when={SyncStore.status !== null} fallback={<div class={styles.loader}>Загрузка...</div>}>
      {props.children}
    </Show>
  );
}
