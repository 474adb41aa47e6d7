// How the period's reviews spread over the five ratings, and the average rating day by day.
import { For, Show } from "solid-js";
import { formatCount, formatDate, formatPercent, formatRating } from "../../../shared/format";
import { countRu } from "../../../shared/plural";
import type { AnyRow } from "./loads";
import styles from "./RatingViews.module.css";

const TREND_POINTS = 60;

export interface TrendPoint {
  date: string;
  avg_rating: number;
  count: number;
}

function barClass(rating: number): string {
  if (rating >= 4) return styles.distBarOk;
  return rating === 3 ? styles.distBarWarn : styles.distBarDanger;
}

function trendClass(average: number): string {
  if (average >= 4.5) return styles.trendBarOk;
  return average >= 3.5 ? styles.trendBarWarn : styles.trendBarDanger;
}

/** The distribution rows, 5★ first, with each share written with one decimal. */
export function distributionRows(summary: AnyRow | null) {
  const total = Number(summary?.total ?? 0);
  return [5, 4, 3, 2, 1].map((rating) => {
    const count = Number(summary?.by_rating?.[rating - 1] ?? 0);
    return { rating, count, share: ((count * 100) / total).toFixed(1) };
  });
}

export default function RatingDistributionView(props: { summary: AnyRow | null; trend: TrendPoint[] }) {
  const shown = () => props.trend.slice(-TREND_POINTS);
  const busiest = () => Math.max(1, ...props.trend.map((point) => point.count));
  return (
    <div class={styles.distributionBlock}>
      <section class={styles.distSection}>
        <h4 class={styles.sectionTitle}>Распределение оценок</h4>
        <Show
          when={Number(props.summary?.total ?? 0) > 0}
          fallback={<div class={styles.emptyTable}>Нет данных за выбранный период. Запустите синхронизацию.</div>}
        >
          <For each={distributionRows(props.summary)}>
            {(row) => (
              <div class={styles.distBarRow}>
                <span class={styles.distBarLabel}>{row.rating}★</span>
                <div class={styles.distBarTrack}>
                  <div class={`${styles.distBar} ${barClass(row.rating)}`} style={{ width: `${row.share}%` }} />
                </div>
                <span class={styles.distBarCount}>{`${formatCount(row.count)} (${formatPercent(Number(row.share))})`}</span>
              </div>
            )}
          </For>
        </Show>
      </section>
      <section class={styles.distSection}>
        <h4 class={styles.sectionTitle}>Тренд средней оценки по дням</h4>
        <Show
          when={props.trend.length >= 2}
          fallback={<div class={styles.emptyTable}>Недостаточно данных для тренда (меньше 2 дней с отзывами).</div>}
        >
          <div class={styles.trendChart}>
            <For each={shown()}>
              {(point) => (
                <div class={styles.trendBarWrap} title={`${formatDate(point.date)}: ${formatRating(point.avg_rating)}★ (${point.count} отз.)`}>
                  <div
                    class={`${styles.trendBar} ${trendClass(point.avg_rating)}`}
                    style={{ height: `${Math.max(2, (point.count / busiest()) * 100).toFixed(1)}%` }}
                  />
                </div>
              )}
            </For>
          </div>
          <div class={styles.trendLegend}>
            <span class={`${styles.trendLegendDot} ${styles.trendBarOk}`} /> <span class={styles.trendLegendLabel}>≥4,5★</span>
            <span class={`${styles.trendLegendDot} ${styles.trendBarWarn}`} /> <span class={styles.trendLegendLabel}>3,5–4,5★</span>
            <span class={`${styles.trendLegendDot} ${styles.trendBarDanger}`} /> <span class={styles.trendLegendLabel}>{"<3,5★"}</span>
            <span class={styles.trendLegendHint}>{`· последние ${countRu(shown().length, "день", "дня", "дней")} с отзывами`}</span>
          </div>
        </Show>
      </section>
    </div>
  );
}
