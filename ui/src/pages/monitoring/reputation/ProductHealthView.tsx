// Products ranked by their share of the period's revenue, each with its rating and trend, its
// unanswered reviews, returns and main complaint; the first product in trouble is called out. The
// ranked table is drawn a window at a time.
import { For, Match, Show, Switch, type JSX } from "solid-js";
import { formatCount, formatPercent, formatRating, MISSING } from "../../../shared/format";
import { countRu } from "../../../shared/plural";
import { productPageUrl } from "../../../shared/storefront";
import WindowedTable from "../../../shared/WindowedTable";
import type { AnyRow } from "./loads";
import list from "./ReputationTab.module.css";
import styles from "./ProductHealthView.module.css";

export interface ProductHealthViewProps {
  report: AnyRow | null;
  loading: boolean;
  onOpenProduct: (nm: number, name: string, unansweredOnly?: boolean) => void;
  onOpenInsights: () => void;
}

const TREND_STEP = 0.005;
const rubles = (value: unknown) => `${Math.round(Number(value ?? 0)).toLocaleString("ru-RU")} ₽`;

/** The trend mark of a product: its arrow and style, or a dash without a trend. */
export function trendMark(delta: number | null | undefined): { mark: string; style: "trendUp" | "trendDown" | "trendFlat" } {
  if (delta == null) return { mark: "—", style: "trendFlat" };
  if (delta > TREND_STEP) return { mark: "↗", style: "trendUp" };
  if (delta < -TREND_STEP) return { mark: "↘", style: "trendDown" };
  return { mark: "→", style: "trendFlat" };
}

const dotClass = (health: string) => (health === "red" ? styles.dotRed : health === "amber" ? styles.dotAmber : styles.dotGreen);
const TIERS: Record<string, string> = { A: styles.tierA, B: styles.tierB, C: styles.tierC };
const ratingStyle = (rating: number) => (rating < 4.9 ? list.ratingWarn : list.ratingOk);

function ProductCell(props: { product: AnyRow }) {
  return (
    <td class={list.productCell}>
      <div class={list.productName}>{props.product.product_name || MISSING}</div>
      <a
        class={list.productMeta}
        href={productPageUrl(props.product.nm_id)}
        target="_blank"
        rel="noopener noreferrer"
        onClick={(event) => event.stopPropagation()}
      >
        nm <span class={list.mono}>{props.product.nm_id}</span>
        {props.product.subject_name ? ` · ${props.product.subject_name}` : ""} ↗
      </a>
    </td>
  );
}

function Unanswered(props: { count: number }) {
  return props.count > 0 ? <span class={styles.danger}>{formatCount(props.count)}</span> : <span class={list.muted}>0</span>;
}

function Kpi(props: { label: string; value: JSX.Element; style?: string; hint?: string }) {
  return (
    <div class={styles.healthKpi}>
      <div class={styles.healthKpiLbl}>{props.label}</div>
      <div class={props.style ? `${styles.healthKpiVal} ${props.style}` : styles.healthKpiVal}>{props.value}</div>
      <Show when={props.hint}>
        <div class={styles.healthKpiHint}>{props.hint}</div>
      </Show>
    </div>
  );
}

export default function ProductHealthView(props: ProductHealthViewProps) {
  const products = () => (props.report?.products ?? []) as AnyRow[];
  const noSales = () => (props.report?.no_sales ?? []) as AnyRow[];
  const summary = () => props.report?.summary ?? {};
  const firstRed = () => products().find((product) => product.health === "red");
  const answerButton = (product: AnyRow) => (
    <button
      type="button"
      class={list.linkBtn}
      onClick={(event) => {
        event.stopPropagation();
        props.onOpenProduct(product.nm_id, product.product_name, true);
      }}
    >
      Ответить
    </button>
  );

  return (
    <div class={styles.healthBlock}>
      <div class={list.infoBanner}>
        ℹ️ Товары взвешены по <b>продажам</b>: репутация бестселлера важнее длинного хвоста. ABC-тиры — по вкладу в выручку (A ≤ 80% / B / C). 🔴 =
        A-товар с проблемой (рейтинг {"<"} 4,9 или возвраты {">"} 2,5%), 🟡 = следить, 🟢 = в норме. Клик по строке — отзывы товара.
      </div>
      <Switch>
        <Match when={props.loading}>
          <div class={list.emptyTable}>Загрузка…</div>
        </Match>
        <Match when={!props.report}>
          <div class={list.emptyTable}>Нет данных за период. Запустите синхронизацию или расширьте период.</div>
        </Match>
        <Match when={props.report}>
          <div class={styles.healthStrip}>
            <Kpi
              label="Товаров с продажами"
              value={formatCount(summary().products_with_sales ?? 0)}
              hint={summary().products_no_sales > 0 ? `+ ${summary().products_no_sales} с отзывами без продаж` : undefined}
            />
            <Kpi label="Концентрация (Парето)" value={formatPercent(summary().pareto_top_share_pct)} style={styles.kpiWarn} hint="выручки — A-товары" />
            <Kpi
              label="Требуют внимания"
              value={formatCount(summary().attention_count ?? 0)}
              style={summary().attention_count > 0 ? styles.kpiWarn : styles.kpiOk}
              hint="A-товар с проблемой"
            />
            <Kpi label="Неотвечено (всего)" value={formatCount(summary().total_unanswered ?? 0)} hint="по всем товарам" />
          </div>
          <Show when={firstRed()}>
            {(red) => (
              <div class={styles.watchCallout}>
                <span class={styles.watchIco}>🔴</span>
                <div>
                  <div class={styles.watchTtl}>
                    «{red().product_name || MISSING}» nm <span class={list.mono}>{red().nm_id}</span> — главный на внимание
                  </div>
                  <div class={styles.watchWhy}>
                    A-товар (<b>{formatPercent(red().revenue_share_pct)}</b> выручки), рейтинг <b>{formatRating(red().avg_rating)}</b>,{" "}
                    <b>{formatCount(red().unanswered)}</b> неотвечено, возвраты <b>{formatPercent(red().return_rate_pct)}</b>.
                    <Show when={red().why}>
                      {(why) => <span class={styles.watchTag}>{`${why().icon} ${why().label} (×${why().count})`}</span>}
                    </Show>
                  </div>
                  <div class={styles.watchActions}>
                    <button type="button" class={styles.btnWatchPri} onClick={() => props.onOpenProduct(red().nm_id, red().product_name, true)}>
                      {`✅ Ответить на ${countRu(red().unanswered, "неотвеченный", "неотвеченных", "неотвеченных")}`}
                    </button>
                    <button type="button" class={styles.btnWatchSec} onClick={() => props.onOpenInsights()}>
                      💡 Разбор причин
                    </button>
                    <a class={styles.btnWatchSec} href={productPageUrl(red().nm_id)} target="_blank" rel="noopener noreferrer">
                      ↗ Карточка на WB
                    </a>
                  </div>
                </div>
              </div>
            )}
          </Show>
          <Show
            when={products().length > 0}
            fallback={
              <div class={list.emptyTable}>
                Нет продаж за выбранный период. Расширьте период (например «Год») или запустите синхронизацию финансового отчёта.
              </div>
            }
          >
            <WindowedTable
              class={list.dataTable}
              rowClass={() => styles.healthRow}
              rows={products()}
              onRowClick={(product) => props.onOpenProduct(product.nm_id, product.product_name)}
              head={
                <tr>
                  <For each={["", "Тир", "Товар", "Выручка / доля", "Рейтинг", "Неотвечено", "Возвраты", "Почему", ""]}>{(title) => <th>{title}</th>}</For>
                </tr>
              }
              cells={(product) => {
                const trend = trendMark(product.trend_delta);
                return (
                  <>
                    <td>
                      <span class={`${styles.healthDot} ${dotClass(product.health)}`} />
                    </td>
                    <td>
                      <span class={`${styles.tierBadge} ${TIERS[product.tier] ?? styles.tierNone}`}>{product.tier || "·"}</span>
                    </td>
                    <ProductCell product={product} />
                    <td class={styles.revCell}>
                      <div class={styles.revVal}>{rubles(product.revenue)}</div>
                      <div class={styles.revShare}>{formatPercent(product.revenue_share_pct)}</div>
                      <div class={styles.revTrack}>
                        <div class={styles.revBar} style={{ width: `${Math.min(100, Number(product.revenue_share_pct ?? 0))}%` }} />
                      </div>
                    </td>
                    <td>
                      <span class={ratingStyle(product.avg_rating)}>{formatRating(product.avg_rating)}</span>{" "}
                      <span
                        class={styles[trend.style]}
                        title={product.trend_delta == null ? undefined : `30 дней: ${formatRating(product.recent_avg ?? 0)}`}
                      >
                        {trend.mark}
                      </span>
                    </td>
                    <td>
                      <Unanswered count={product.unanswered} />
                    </td>
                    <td class={product.return_rate_pct > 2.5 ? styles.retBad : styles.retOk}>{formatPercent(product.return_rate_pct)}</td>
                    <td class={styles.whyCell}>
                      <Show when={product.why} fallback={<span class={list.muted}>—</span>}>
                        {(why) => (
                          <>
                            <span class={styles.whyBadge}>{`${why().icon} ${why().label}`}</span>
                            <span class={styles.whyCount}>{`×${why().count}`}</span>
                          </>
                        )}
                      </Show>
                    </td>
                    <td>{answerButton(product)}</td>
                  </>
                );
              }}
            />
          </Show>
          <Show when={noSales().length > 0}>
            <h4 class={styles.noSalesHead}>Отзывы без продаж в периоде</h4>
            <p class={styles.noSalesNote}>Товар не продавался в окне — вне ABC. Отвечать стоит, но на приоритизацию выручки не влияет.</p>
            <table class={list.dataTable}>
              <thead>
                <tr>
                  <For each={["Товар", "Рейтинг", "Отзывов", "Неотвечено", ""]}>{(title) => <th>{title}</th>}</For>
                </tr>
              </thead>
              <tbody>
                <For each={noSales()}>
                  {(product) => (
                    <tr class={styles.healthRow} onClick={() => props.onOpenProduct(product.nm_id, product.product_name)}>
                      <ProductCell product={product} />
                      <td class={ratingStyle(product.avg_rating)}>{formatRating(product.avg_rating)}</td>
                      <td>{formatCount(product.reviews_total)}</td>
                      <td>
                        <Unanswered count={product.unanswered} />
                      </td>
                      <td>{answerButton(product)}</td>
                    </tr>
                  )}
                </For>
              </tbody>
            </table>
          </Show>
          <p class={styles.tableFooterHint}>
            ABC — по вкладу в выручку из финотчёта (выкупы). Возвраты — qty_returned/qty_sold. «Почему» — топ-кластер жалоб из Инсайтов. Здоровье: A-товар +
            рейтинг {"<"} 4,9 ИЛИ возвраты {">"} 2,5% → 🔴.
          </p>
        </Match>
      </Switch>
    </div>
  );
}
