// The progress bar of a range synchronisation, drawn from `SyncStore`: the day counter of the log
// when there is one, else the time estimate; after a completed run a green full bar for a few
// seconds, after a cancelled or failed one the bar stays where the run stopped and says so.
import { createMemo, Show } from "solid-js";
import { SyncStore, type SyncProgress, type SyncStatus } from "../stores/sync";
import { pluralRu } from "./plural";
import styles from "./SyncProgressBanner.module.css";

export interface SyncProgressBannerProps {
  active: () => boolean;
  estimatedSeconds: () => number;
  label: () => string;
}

// The bar stops short of the end until the run is over.
const MAX_RUNNING_PERCENT = 95;
// The remaining time is shown only once the first seconds give it some footing.
const REMAINING_AFTER_SECONDS = 5;

const clamp = (value: number) => Math.min(MAX_RUNNING_PERCENT, Math.max(0, value));

export function progressPercent(
  finished: boolean,
  progress: SyncProgress | null,
  elapsedSeconds: number,
  estimatedSeconds: number,
): number {
  if (finished) return 100;
  if (progress && progress.total > 0) return clamp((progress.current / progress.total) * 100);
  if (estimatedSeconds <= 0) return 0;
  return clamp((elapsedSeconds / estimatedSeconds) * 100);
}

export function remainingText(progress: SyncProgress | null, elapsedSeconds: number, estimatedSeconds: number): string {
  const byDays = progress !== null && progress.current > 0;
  const remaining = byDays
    ? (elapsedSeconds / progress.current) * (progress.total - progress.current)
    : estimatedSeconds - elapsedSeconds;
  if (remaining <= 0) return "ещё немного...";
  const minutes = Math.ceil(remaining / 60);
  return byDays
    ? `осталось ~${minutes} мин (по факту ${progress.current}/${progress.total} ${pluralRu(progress.total, "день", "дня", "дней")})`
    : `осталось ~${minutes} мин (приблизительно)`;
}

/** How a run that did not complete ended, in the bar's words; null for a completed run. */
export function stoppedLabel(status: SyncStatus): string | null {
  if (status === "cancelled") return "Синхронизация отменена";
  if (status === "error") return "Синхронизация прервана ошибкой";
  return null;
}

export function elapsedText(seconds: number): string {
  if (seconds < 60) return `${seconds} сек`;
  return `${Math.floor(seconds / 60)} мин ${seconds % 60} сек`;
}

export function SyncProgressBanner(props: SyncProgressBannerProps) {
  const fading = () => SyncStore.fadeOutAt !== null && SyncStore.nowTick < SyncStore.fadeOutAt;
  const finished = () => !props.active() && SyncStore.fadeOutAt !== null;
  const elapsed = () => {
    const range = SyncStore.activeSyncRange;
    return range ? Math.max(0, Math.floor((SyncStore.nowTick - range.startedAt) / 1000)) : 0;
  };
  const stopped = () => (finished() ? stoppedLabel(SyncStore.syncStatus) : null);
  // A stopped run keeps the share it had reached; only a completed one fills the bar.
  const percent = createMemo<number>(
    (reached) => (stopped() !== null ? reached : progressPercent(finished(), SyncStore.syncRealProgress, elapsed(), props.estimatedSeconds())),
    0,
  );
  const fillState = () => (stopped() !== null ? "stopped" : finished() ? "done" : "running");
  const fillClass = { running: styles.fill, done: styles.fillDone, stopped: styles.fillStopped };

  return (
    <Show when={props.active() || fading()}>
      <div class={styles.banner} role="status">
        <div class={styles.header}>
          <span>{stopped() ?? props.label()}</span>
          <span class={styles.percent}>{Math.round(percent())}%</span>
        </div>
        <div class={styles.track}>
          <div class={fillClass[fillState()]} data-state={fillState()} style={{ width: `${percent()}%` }} />
        </div>
        <Show when={props.active()}>
          <div class={styles.footer}>
            <span>⏱ {elapsedText(elapsed())} прошло</span>
            <Show when={elapsed() > REMAINING_AFTER_SECONDS}>
              <em>{remainingText(SyncStore.syncRealProgress, elapsed(), props.estimatedSeconds())}</em>
            </Show>
          </div>
        </Show>
      </div>
    </Show>
  );
}
