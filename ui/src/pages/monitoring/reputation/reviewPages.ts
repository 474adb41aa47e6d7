// The reviews list under the tab's filters, a page of 200 at a time (shared/keyedPages.ts): the
// count of every review the filters keep over the whole period, and the page shown.
import { count_reviews, list_reviews } from "../../../api/commands";
import { createKeyedPages } from "../../../shared/keyedPages";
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
const keyOf = (review: Review) => ({ created_date: review.created_date as string, id: review.id as string });

export function createReviewPages() {
  const pages = createKeyedPages<Review, ReturnType<typeof keyOf>>(LIST_LIMIT, keyOf, (error) => console.error("list_reviews:", error));
  /** The count and the first page of the filters `keys`; a failure shows an empty list. */
  const run = (keys: ListKeys) => {
    const filter = reviewsFilter(keys);
    return pages.show({
      first: async () => {
        const [total, rows] = await Promise.all([count_reviews(filter), list_reviews<Review[]>(filter)]);
        return { rows, total };
      },
      after: (key) => list_reviews<Review[]>({ ...filter, after: key }),
    });
  };
  return { ...pages, run };
}

export type ReviewPages = ReturnType<typeof createReviewPages>;
