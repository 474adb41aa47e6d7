// The progress bar of a range synchronisation, drawn from `SyncStore`: the day counter of the log
// when there is one, else the time estimate; after the end a green full bar for a few seconds.
import { Show } from "solid-js";
import { SyncStore, type SyncProgress } from "../stores/sync";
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
    ? `осталось ~${minutes} мин (по факту ${progress.current}/${progress.total} дней)`
    : `осталось ~${minutes} мин (приблизительно)`;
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
  const percent = () => progressPercent(finished(), SyncStore.syncRealProgress, elapsed(), props.estimatedSeconds());

  return (
    <Show when={props.active() || fading()}>
      <div class={styles.banner} role="status">
        <div class={styles.header}>
          <span>{props.label()}</span>
          <span class={styles.percent}>{Math.round(percent())}%</span>
        </div>
        <div class={styles.track}>
          <div
            class={finished() ? styles.fillDone : styles.fill}
            data-state={finished() ? "done" : "running"}
            style={{ width: `${percent()}%` }}
          />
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
