// The notices above a dashboard tab whose figures lack what the token's categories exclude; they
// follow the polled status, so they go once a run finds the category back.
import { For, Show } from "solid-js";
import controls from "../../shared/controls.module.css";
import { missingTokenCategories, SyncStore } from "../../stores/sync";
import type { DashboardTab } from "./state";
import { tokenGapNotices } from "./tokenGaps";
import styles from "./DashboardPage.module.css";

export default function TokenGapNotices(props: { tab: DashboardTab }) {
  const notices = () => tokenGapNotices(props.tab, missingTokenCategories(SyncStore.status));
  return (
    <Show when={notices().length > 0}>
      <div class={styles.tokenGaps}>
        <For each={notices()}>
          {(notice) => (
            <p class={controls.categoryNotice} role="status" aria-label="Категории токена">
              {notice.text}
            </p>
          )}
        </For>
      </div>
    </Show>
  );
}
