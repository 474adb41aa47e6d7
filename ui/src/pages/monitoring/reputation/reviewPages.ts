// The reviews list under the tab's filters, a page of 200 at a time: the count of every review the
// filters keep over the whole period, and the page shown. A page is read after the last row of the
// page before it (by key, in the list's order), so a review synchronised meanwhile neither
// repeats nor hides a row; going back reads the page again from where it started.
import { createSignal } from "solid-js";
import { count_reviews, list_reviews } from "../../../api/commands";
import { pagesOf } from "../../../shared/paging";
import { periodBounds, type Period } from "./period";

export const LIST_LIMIT = 200;

/** The unanswered reviews of any date, as the backlog counts them: up to a rating, or of every rating. */
export interface BacklogScope {
  ratingMax: number | null;
}

export interface ListKeys {
  period: Period;
  /** Set when a backlog counter opened the list: then the period does not narrow it. */
  backlog: BacklogScope | null;
  rating: number | null;
  answered: boolean | null;
  photoOnly: boolean;
  nmId: number | null;
  search: string;
}

/** The `filter` argument of `list_reviews` and `count_reviews`, snake-case as the store reads it. */
export function reviewsFilter(keys: ListKeys) {
  const { periodFrom, periodTo } = periodBounds(keys.period);
  return {
    date_from: keys.backlog ? null : periodFrom,
    date_to: keys.backlog ? null : periodTo,
    rating: keys.rating,
    is_answered: keys.answered,
    nm_id: keys.nmId,
    search_text: keys.search === "" ? null : keys.search,
    limit: LIST_LIMIT,
    rating_max: keys.backlog?.ratingMax ?? null,
    has_photo: keys.photoOnly ? true : null,
  };
}

// The views read the native records' fields by name.
type Review = Record<string, any>;

/** A row's place in the list's order, as `list_reviews` takes it to start the page after it. */
const keyOf = (review: Review) => ({ created_date: review.created_date, id: review.id });

export function createReviewPages() {
  const [rows, setRows] = createSignal<Review[]>([]);
  const [total, setTotal] = createSignal(0);
  const [page, setPage] = createSignal(1);
  const [loading, setLoading] = createSignal(false);
  const [busy, setBusy] = createSignal(false);
  let filter: ReturnType<typeof reviewsFilter> | null = null;
  // The last row of each page read for the current filter: page n + 1 starts after that of page n.
  let lastRows: ReturnType<typeof keyOf>[] = [];
  // A newer read can start before an older one answers; the older answer must not win.
  let latest = 0;

  const show = (count: number, list: Review[] | null, number: number) => {
    setTotal(count);
    setRows(list ?? []);
    setPage(number);
  };

  /** The count and the first page of the filters `keys`; a failure shows an empty list. */
  const run = async (keys: ListKeys) => {
    const ticket = ++latest;
    filter = reviewsFilter(keys);
    lastRows = [];
    setLoading(true);
    setBusy(true);
    try {
      const [count, first] = await Promise.all([count_reviews(filter), list_reviews<Review[]>(filter)]);
      if (ticket === latest) show(count, first, 1);
    } catch (error) {
      console.error("list_reviews:", error);
      if (ticket === latest) show(0, [], 1);
    } finally {
      if (ticket === latest) {
        setLoading(false);
        setBusy(false);
      }
    }
  };

  /** The page before or after the one shown; a failure keeps the page shown. */
  const goTo = async (number: number) => {
    const shown = rows();
    if (!filter || busy() || Math.abs(number - page()) !== 1 || number < 1 || number > pagesOf(total(), LIST_LIMIT)) return;
    if (shown.length > 0) lastRows[page() - 1] = keyOf(shown[shown.length - 1]);
    const after = number === 1 ? null : lastRows[number - 2];
    if (number > 1 && !after) return;
    const ticket = ++latest;
    setBusy(true);
    try {
      const list = await list_reviews<Review[]>({ ...filter, after });
      if (ticket === latest) show(total(), list, number);
    } catch (error) {
      console.error("list_reviews:", error);
    } finally {
      if (ticket === latest) setBusy(false);
    }
  };

  const pages = () => pagesOf(total(), LIST_LIMIT);
  return { rows, total, page, pages, loading, busy, run, goTo };
}

export type ReviewPages = ReturnType<typeof createReviewPages>;
