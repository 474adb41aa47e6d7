// The reviews list: the period's reviews under the tab's filters, 200 a page, each opening its
// details on a click. The filters live in the tab; this view shows them and reports changes.
import { For, Match, Show, Switch } from "solid-js";
import { formatReviewAge, MISSING, starString } from "../../../shared/format";
import Pager from "../../../shared/Pager";
import { placeOfPage } from "../../../shared/paging";
import { countRu } from "../../../shared/plural";
import { hasPhotos } from "../../../shared/responses/ruleMatch";
import { REVIEWS } from "./banners";
import type { AnyRow } from "./loads";
import { LIST_LIMIT, type BacklogScope, type ReviewPages } from "./reviewPages";
import { cutText } from "./reviewDetails";
import styles from "./ReputationTab.module.css";

export interface ProductFilter {
  nm: number;
  name: string;
}

export interface ReviewsListViewProps {
  /** The shown page of the list, the count of all it holds and the way to the others. */
  pages: Pick<ReviewPages, "rows" | "total" | "page" | "pages" | "loading" | "busy" | "goTo">;
  /** Set when a backlog counter opened the list: its unanswered reviews of any date. */
  backlog: BacklogScope | null;
  rating: number | null;
  answered: boolean | null;
  photoOnly: boolean;
  search: string;
  productFilter: ProductFilter | null;
  onRating: (rating: number | null) => void;
  onAnswered: (answered: boolean | null) => void;
  onPhotoOnly: (photoOnly: boolean) => void;
  onSearch: (text: string) => void;
  onClearProduct: () => void;
  onClearBacklog: () => void;
  onOpenReview: (review: AnyRow) => void;
}

export const isAnswered = (review: AnyRow) => !!review.answer_state && review.answer_state !== "none";

const SIZE_LABELS: Record<string, string> = { ok: "✓", smaller: "малом.", bigger: "больш." };
const ORDER_LABELS: Record<string, string> = { buyout: "Выкуп", rejected: "Отказ", returned: "Возврат" };
const ANSWERED_VALUES = { all: null, unanswered: false, answered: true } as const;

const answeredValue = (answered: boolean | null) => (answered === null ? "all" : answered ? "answered" : "unanswered");

/** A rating's colour; none for 0, a review the marketplace gave no valuation. */
export function ratingClass(rating: number): string {
  if (rating === 0) return "";
  if (rating <= 2) return styles.ratingDanger;
  return rating === 3 ? styles.ratingWarn : styles.ratingOk;
}

/** The first non-empty of text, cons and pros, cut to 80 characters. */
function preview(review: AnyRow): string | null {
  const text = [review.text, review.cons, review.pros].find((part) => typeof part === "string" && part !== "");
  return text ? cutText(text, 80) : null;
}

function ReviewRow(props: { review: AnyRow; onOpen: () => void }) {
  const review = () => props.review;
  return (
    <tr class={styles.dataRow} onClick={props.onOpen}>
      <td>{formatReviewAge(review().created_date)}</td>
      <td class={`${styles.starRating} ${ratingClass(review().rating)}`}>{starString(review().rating)}</td>
      <td class={styles.productCell}>
        <div class={styles.productName}>{review().product_name || MISSING}</div>
        <div class={styles.productMeta}>
          nm_id <span class={styles.mono}>{review().nm_id}</span>
          {review().brand_name ? ` · ${review().brand_name}` : ""}
        </div>
      </td>
      <td class={styles.previewCell}>
        <Show when={preview(review())} fallback={<span class={styles.muted}>{hasPhotos(review().photo_links_json) ? "📷 фото" : MISSING}</span>}>
          {(text) => (
            <>
              <span class={styles.previewText}>{text()}</span>
              <Show when={hasPhotos(review().photo_links_json)}>
                <span class={styles.photoChip}> 📷</span>
              </Show>
            </>
          )}
        </Show>
      </td>
      <td>
        <Show when={review().matching_size}>
          {(size) => (
            <span class={size() === "ok" ? styles.statusBadgeOk : styles.statusBadgeWarn}>{SIZE_LABELS[size()] ?? size()}</span>
          )}
        </Show>
      </td>
      <td class={styles.muted}>{ORDER_LABELS[review().order_status] ?? MISSING}</td>
      <td>
        <Show when={isAnswered(review())} fallback={<span class={styles.statusBadgeDanger}>✗ не отвечен</span>}>
          <span class={styles.statusBadgeOk}>✓ отвечен</span>
        </Show>
      </td>
    </tr>
  );
}

/** "Показано: 120 отзывов", or on one of several pages "Показано: 201–400 из 3 100 отзывов". */
export function shownText(page: number, shown: number, total: number): string {
  if (total <= shown) return `Показано: ${countRu(shown, ...REVIEWS)}`;
  return `Показано: ${placeOfPage(page, LIST_LIMIT, shown)} из ${countRu(total, ...REVIEWS)}`;
}

export default function ReviewsListView(props: ReviewsListViewProps) {
  const count = () => props.pages.rows().length;
  // Under the backlog's "up to" no single button is the choice, "Все" neither.
  const chosen = (rating: number | null) => props.rating === rating && (rating !== null || props.backlog?.ratingMax == null);
  return (
    <div class={styles.listBlock}>
      <Show when={props.backlog}>
        {(scope) => (
          <div class={styles.productFilterChip}>
            Неотвеченные за всё время{scope().ratingMax != null ? <b>{` · ≤${scope().ratingMax}★`}</b> : ""}
            <button type="button" class={styles.chipClear} title="Показать отзывы выбранного периода" onClick={() => props.onClearBacklog()}>
              ✕ снять
            </button>
          </div>
        )}
      </Show>
      <Show when={props.productFilter}>
        {(product) => (
          <div class={styles.productFilterChip}>
            Товар: <b>{product().name || MISSING}</b> nm <span class={styles.mono}>{product().nm}</span>
            <button type="button" class={styles.chipClear} title="Показать отзывы всех товаров" onClick={() => props.onClearProduct()}>
              ✕ снять
            </button>
          </div>
        )}
      </Show>
      <div class={styles.listFilters}>
        <div class={styles.listFilterGroup}>
          <span class={styles.filterLabel}>Оценка</span>
          <div class={styles.ratingBtnRow}>
            <For each={[null, 1, 2, 3, 4, 5]}>
              {(rating) => (
                <button
                  type="button"
                  class={chosen(rating) ? styles.ratingBtnActive : styles.ratingBtn}
                  onClick={() => props.onRating(rating)}
                >
                  {rating === null ? "Все" : `${rating}★`}
                </button>
              )}
            </For>
          </div>
        </div>
        <label class={styles.listFilterGroup}>
          <span class={styles.filterLabel}>Статус</span>
          <select
            class={styles.filterInput}
            value={answeredValue(props.answered)}
            onChange={(event) => props.onAnswered(ANSWERED_VALUES[event.currentTarget.value as keyof typeof ANSWERED_VALUES])}
          >
            <option value="all">Все</option>
            <option value="unanswered">Не отвечены</option>
            <option value="answered">Отвечены</option>
          </select>
        </label>
        <div class={styles.listFilterGroup}>
          <span class={styles.filterLabel}>{"\u00a0"}</span>
          <label class={styles.checkboxRow}>
            <input type="checkbox" checked={props.photoOnly} onChange={(event) => props.onPhotoOnly(event.currentTarget.checked)} />
            Только с фото
          </label>
        </div>
        <label class={`${styles.listFilterGroup} ${styles.listFilterWide}`}>
          <span class={styles.filterLabel}>Поиск по тексту / имени</span>
          <input
            type="search"
            class={styles.filterInput}
            placeholder="Например: размер, цвет, имя покупателя…"
            value={props.search}
            onInput={(event) => props.onSearch(event.currentTarget.value)}
          />
        </label>
      </div>
      <Switch>
        <Match when={props.pages.loading()}>
          <div class={styles.emptyTable}>Загрузка…</div>
        </Match>
        <Match when={count() === 0}>
          <div class={styles.emptyTable}>Нет отзывов под текущие фильтры.</div>
        </Match>
        <Match when={count() > 0}>
          <div class={styles.listCount}>{shownText(props.pages.page(), count(), props.pages.total())}</div>
          <table class={styles.dataTable}>
            <thead>
              <tr>
                <For each={["Дата", "Оценка", "Товар", "Превью", "Размер", "Заказ", "Статус"]}>{(title) => <th>{title}</th>}</For>
              </tr>
            </thead>
            <tbody>
              <For each={props.pages.rows()}>{(review) => <ReviewRow review={review} onOpen={() => props.onOpenReview(review)} />}</For>
            </tbody>
          </table>
          <Pager page={props.pages.page()} pages={props.pages.pages()} busy={props.pages.busy()} onPage={(page) => void props.pages.goTo(page)} />
        </Match>
      </Switch>
    </div>
  );
}
