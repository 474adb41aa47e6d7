// The cost-price tab's line about the profit recompute, from the "pnl_recompute" events heard
// while the tab is open.
import { createSignal, onCleanup, Show } from "solid-js";
import { onPnlRecompute } from "../../api/events";
import { recomputeLine, type RecomputeLine } from "./pnlRecompute";
import styles from "./SettingsPage.module.css";

const CLASSES: Record<RecomputeLine["kind"], string> = {
  progress: `${styles.statusMsg} ${styles.muted}`,
  success: styles.statusSuccess,
  error: styles.statusError,
};

export default function PnlRecomputeLine() {
  const [line, setLine] = createSignal<RecomputeLine | null>(null);
  const subscription = onPnlRecompute((notice) => setLine(recomputeLine(notice)));
  onCleanup(() => void subscription.then((unsubscribe) => unsubscribe()));
  return (
    <Show when={line()}>
      {(shown) => (
        <div class={CLASSES[shown().kind]} role="status" data-testid="pnl-recompute">
          {shown().text}
        </div>
      )}
    </Show>
  );
}
