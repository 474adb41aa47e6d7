// The work queue of answers above the sub-tabs: unanswered reviews in three rating buckets, the
// automatic answering and its switch, the 24-hour share and a line of rating figures.
import { createSignal, For, Show } from "solid-js";
import { formatCount, formatPercent, formatRating } from "../../../shared/format";
import BulkQueueDialog from "./BulkQueueDialog";
import type { AnyRow } from "./loads";
import styles from "./ReviewProcessingPanel.module.css";

export interface ReviewProcessingPanelProps {
  backlog: AnyRow | null;
  settings: AnyRow | null;
  queuePending: number;
  summary: AnyRow | null;
  overview: AnyRow | null;
  onToggleAuto: () => void;
  onBulkDone: () => void;
  onOpenLowRatings: () => void;
}

interface BulkRange {
  min: number;
  max: number;
  label: string;
}

const num = (value: unknown, fallback = 0) => (typeof value === "number" ? value : fallback);

export default function ReviewProcessingPanel(props: ReviewProcessingPanelProps) {
  const [dialog, setDialog] = createSignal<BulkRange | null>(null);
  const byRating = (index: number) => num(props.backlog?.by_rating?.[index]);
  const autoOn = () => props.settings?.auto_send_enabled === true;
  const cap = () => num(props.settings?.daily_auto_send_cap, 50);
  const delay = () => num(props.settings?.auto_send_delay_minutes, 10);

  const buckets = () => [
    { style: styles.bucketGreen, count: byRating(4), label: "5★ — закрыть благодарностью", sub: "однородный позитив, читать не нужно",
      button: "✅ В очередь", buttonStyle: styles.cockBtn, range: { min: 5, max: 5, label: "5★" } },
    { style: styles.bucketAmber, count: byRating(3), label: "4★ — позитив с нюансами", sub: null,
      button: "В очередь", buttonStyle: styles.cockBtnGhost, range: { min: 4, max: 4, label: "4★" } },
    { style: styles.bucketRed, count: byRating(0) + byRating(1) + byRating(2), label: "≤3★ — требуют человека", sub: "личный ответ важен для карточки",
      button: "Открыть", buttonStyle: styles.cockBtnGhost, range: null },
  ];

  return (
    <section class={styles.cockpit}>
      <div class={styles.cockHead}>
        <h3 class={styles.cockTitle}>⚡ Обработка отзывов</h3>
        <span class={styles.cockLead}>очисти очередь и держи SLA</span>
      </div>
      <div class={styles.cockGrid}>
        <div>
          <div class={styles.triageTop}>
            <div class={styles.triageBig}>{formatCount(num(props.backlog?.total_unanswered))}</div>
            <div class={styles.triageBigLab}>неотвечено всего</div>
          </div>
          <div class={styles.buckets}>
            <For each={buckets()}>
              {(bucket) => (
                <div class={`${styles.bucket} ${bucket.style}`}>
                  <div class={styles.bucketNum}>{formatCount(bucket.count)}</div>
                  <div class={styles.bucketLab}>{bucket.label}</div>
                  <Show when={bucket.sub}>
                    <div class={styles.bucketSub}>{bucket.sub}</div>
                  </Show>
                  <button
                    type="button"
                    class={bucket.buttonStyle}
                    disabled={bucket.range !== null && bucket.count === 0}
                    onClick={() => (bucket.range ? setDialog(bucket.range) : props.onOpenLowRatings())}
                  >
                    {bucket.button}
                  </button>
                </div>
              )}
            </For>
          </div>
        </div>
        <div class={styles.cockRight}>
          <div class={styles.autoCard}>
            <div>
              🤖 Автоответчик <span class={autoOn() ? styles.badgeOn : styles.badgeOff}>{autoOn() ? "ВКЛ" : "ВЫКЛ"}</span>
            </div>
            <div class={styles.autoBody}>
              {autoOn()
                ? `Очередь отправляется автоматически — ≤${cap()}/день, задержка ${delay()} мин.`
                : `Поставленные в очередь ответы НЕ отправляются, пока выключено. Включи — очередь начнёт уходить (≤${cap()}/день).`}
            </div>
            <button type="button" class={styles.cockBtn} onClick={() => props.onToggleAuto()}>
              {autoOn() ? "Выключить" : "Включить автоответчик"}
            </button>
            <div class={styles.autoMeta}>
              {`в очереди ${formatCount(props.queuePending)} · отправлено сегодня ${formatCount(num(props.settings?.daily_count_today))} · лимит ${formatCount(cap())}/день`}
            </div>
          </div>
          <div class={styles.slaCard}>
            <span class={styles.slaLab}>SLA 24ч</span> <span class={styles.slaVal}>{formatPercent(num(props.summary?.sla_24h_pct))}</span>
            <div class={styles.slaHint}>WB поднимает карточки за быстрые ответы. Разгреби очередь + включи автоответчик → SLA вырастет.</div>
          </div>
        </div>
      </div>
      <div class={styles.cockSecondary}>
        <span>
          Рейтинг <b>{formatRating(props.overview?.local_avg_rating)}★</b>
        </span>
        <span>
          Всего отзывов <b>{formatCount(num(props.overview?.local_total_reviews))}</b>
        </span>
        <span>
          За период <b>{formatCount(num(props.summary?.total))}</b>, обработано {formatPercent(num(props.summary?.response_rate_pct))}
        </span>
      </div>
      <Show when={dialog()}>
        {(range) => (
          <BulkQueueDialog
            {...range()}
            onClose={() => setDialog(null)}
            onDone={() => {
              setDialog(null);
              props.onBulkDone();
            }}
          />
        )}
      </Show>
    </section>
  );
}
