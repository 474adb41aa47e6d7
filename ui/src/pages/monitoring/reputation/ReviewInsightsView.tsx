// What buyers say about the products in the period: praised and criticised themes, the negative
// segment with its complaint clusters, the size fit of sized products and the buyers' photos.
import { For, Match, Show, Switch, type JSX } from "solid-js";
import { formatCount, formatDecimal, formatPercent, MISSING } from "../../../shared/format";
import { countRu } from "../../../shared/plural";
import { REVIEWS } from "./banners";
import { fitLegend, fitShares, FIT_ROWS, photoSample, type SizeFitSku } from "./insights";
import type { AnyRow } from "./loads";
import list from "./ReputationTab.module.css";
import views from "./RatingViews.module.css";
import styles from "./ReviewInsightsView.module.css";

function Section(props: { title: string; children: JSX.Element }) {
  return (
    <section class={views.distSection}>
      <h4 class={views.sectionTitle}>{props.title}</h4>
      {props.children}
    </section>
  );
}

function FitRow(props: { sku: SizeFitSku }) {
  const shares = () => fitShares(props.sku);
  const segments = () =>
    [
      [props.sku.ok, shares().ok, styles.fitOk],
      [props.sku.smaller, shares().smaller, styles.fitSm],
      [props.sku.bigger, shares().bigger, styles.fitBg],
    ].filter(([count]) => Number(count) > 0) as [number, number, string][];
  return (
    <div class={styles.fitRow}>
      <div class={styles.fitName}>
        {props.sku.product_name || MISSING}
        <span class={styles.fitId}>{`nm ${props.sku.nm_id} · ${formatCount(props.sku.with_size)} с размером`}</span>
      </div>
      <div class={styles.fitBar}>
        <For each={segments()}>{([, share, style]) => <div class={style} style={{ width: `${share}%` }} />}</For>
      </div>
      <div class={styles.fitLeg}>{fitLegend(props.sku)}</div>
    </div>
  );
}

export default function ReviewInsightsView(props: { insights: AnyRow | null; loading: boolean }) {
  const insights = () => props.insights ?? {};
  const attention = () => insights().attention ?? {};
  const clusters = () => (attention().clusters ?? []) as AnyRow[];
  const sizeFit = () => insights().size_fit ?? {};
  const photos = () => photoSample(Number(insights().photos?.count ?? 0), insights().photos?.sample_urls ?? []);
  const photoCount = () => Number(insights().photos?.count ?? 0);

  return (
    <div class={styles.insightsBlock}>
      <div class={styles.insightsIntro}>
        💡 <b>Что покупатели говорят о товарах</b> — авто-извлечено из тегов и текста отзывов. «Темы» и «Требует внимания» работают для любой
        категории; «Размер / посадка» появляется только у товаров с размерами.
      </div>
      <Switch
        fallback={
          <>
            <Section title="О чём говорят покупатели">
              <p class={styles.insightsSub}>Темы — это теги WB на отзывах (свои для каждой категории), авто-разделены по средней оценке.</p>
              <div class={styles.themeCols}>
                <div>
                  <div class={`${styles.themeColHead} ${styles.positive}`}>👍 Хвалят</div>
                  <For each={insights().themes_positive ?? []} fallback={<span class={list.muted}>Нет тегов-похвал за период.</span>}>
                    {(theme: AnyRow) => (
                      <span class={`${styles.themeChip} ${styles.themeChipPos}`}>
                        {theme.label} <span class={styles.themeChipNum}>{theme.count}</span>
                      </span>
                    )}
                  </For>
                </div>
                <div>
                  <div class={`${styles.themeColHead} ${styles.negative}`}>👎 Жалуются</div>
                  <For each={insights().themes_negative ?? []} fallback={<span class={list.muted}>Жалоб-тегов нет — отзывы чистые ✓</span>}>
                    {(theme: AnyRow) => (
                      <span class={`${styles.themeChip} ${styles.themeChipNeg}`}>
                        {theme.label} <span class={styles.themeChipNum}>{theme.count}</span>{" "}
                        <span class={styles.themeChipAvg}>{`${formatDecimal(Number(theme.avg_rating ?? 0), 1)}★`}</span>
                      </span>
                    )}
                  </For>
                </div>
              </div>
            </Section>
            <Section title="⚠️ Требует внимания">
              <p class={styles.insightsSub}>
                Негатив-сегмент: низкий рейтинг + отказы / возвраты + минусы в тексте. Здесь «что улучшить» и деньги — отказ = упущенная продажа.
              </p>
              <div class={styles.attnStats}>
                <For
                  each={[
                    [attention().low_rating_count, "отзывов ≤3★", styles.attnStatDanger],
                    [attention().rejected_returned_count, "отказ / возврат — упущенные продажи", styles.attnStatWarn],
                    [attention().cons_count, "с минусами в тексте", ""],
                  ]}
                >
                  {([count, label, style]) => (
                    <div class={`${styles.attnStat} ${style}`}>
                      <div class={styles.attnBig}>{formatCount(Number(count ?? 0))}</div>
                      <div class={styles.attnLab}>{label}</div>
                    </div>
                  )}
                </For>
              </div>
              <Show when={clusters().length > 0} fallback={<div class={styles.insightsClean}>Повторяющихся причин жалоб не найдено ✓</div>}>
                <p class={styles.insightsSub}>Авто-кластеры причин (эвристика по ключевым словам текста и минусов):</p>
                <For each={clusters()}>
                  {(cluster) => (
                    <div class={styles.cluster}>
                      <span class={styles.clusterIco}>{cluster.icon}</span>
                      <div>
                        <div class={styles.clusterTitle}>
                          {cluster.label}{" "}
                          <span class={styles.clusterTag}>{countRu(cluster.count, ...REVIEWS)}</span>
                          <Show when={cluster.linked_to_returns}>
                            <span class={`${styles.clusterTag} ${styles.clusterTagMoney}`}>→ связано с отказами</span>
                          </Show>
                        </div>
                        <Show when={(cluster.sample_quotes ?? []).length > 0}>
                          <div class={styles.clusterQuote}>{`«${cluster.sample_quotes.join("» · «")}»`}</div>
                        </Show>
                      </div>
                    </div>
                  )}
                </For>
              </Show>
            </Section>
            <Show when={sizeFit().available}>
              <section class={views.distSection}>
                <h4 class={views.sectionTitle}>
                  Размер / посадка <span class={styles.sizeFlag}>только для товаров с размерами</span>
                </h4>
                <p class={styles.insightsSub}>
                  Поле WB <span class={list.mono}>matchingSize</span> по SKU — только отзывы с указанным размером ({formatPercent(sizeFit().coverage_pct)} от
                  всех).
                </p>
                <For each={((sizeFit().skus ?? []) as SizeFitSku[]).slice(0, FIT_ROWS)}>{(sku) => <FitRow sku={sku} />}</For>
                <div class={styles.fitLegend}>
                  <span class={`${styles.fitLegendDot} ${styles.fitOk}`} /> в размер <span class={`${styles.fitLegendDot} ${styles.fitSm}`} /> маломерит{" "}
                  <span class={`${styles.fitLegendDot} ${styles.fitBg}`} /> большемерит
                </div>
                <div class={styles.sizeCallout}>
                  ⚠️ Структурный размер часто выглядит «ок», т.к. покупатели не заполняют поле. Реальный сигнал о размере — в тексте и отказах (блок
                  «Требует внимания» выше).
                </div>
              </section>
            </Show>
            <Section title="📸 Фото от покупателей">
              <Show when={photoCount() > 0} fallback={<span class={list.muted}>Фото-отзывов за период нет.</span>}>
                <p class={styles.insightsSub}>{`${countRu(photoCount(), ...REVIEWS)} с фото — готовый UGC-контент для карточки и рекламы.`}</p>
                <div class={styles.photoRow}>
                  <For each={photos().shown}>{(src) => <img class={styles.photoThumb} src={src} alt="фото-отзыв" loading="lazy" />}</For>
                  <Show when={photos().more > 0}>
                    <div class={styles.photoMore}>{`+${formatCount(photos().more)}`}</div>
                  </Show>
                </div>
              </Show>
            </Section>
            <p class={styles.insightsFoot}>
              Для не-одёжных категорий «Темы», «Требует внимания» и «Фото» работают так же — темы берутся из тегов WB товара. «Размер / посадка»
              появляется только при наличии размеров.
            </p>
          </>
        }
      >
        <Match when={props.loading}>
          <div class={list.emptyTable}>Загрузка…</div>
        </Match>
        <Match when={!props.insights || Number(props.insights.total_reviews ?? 0) === 0}>
          <div class={list.emptyTable}>Нет отзывов за выбранный период. Запустите синхронизацию.</div>
        </Match>
      </Switch>
    </div>
  );
}
