// The ten data sets of the tab. Each load's failure is written to the console and replaced by its
// fallback; the user sees no error for them.
import { createSignal } from "solid-js";
import {
  get_product_health,
  get_rating_trend,
  get_reputation_insights,
  get_reputation_overview,
  get_response_settings,
  get_review_backlog,
  get_reviews_summary,
  list_questions,
  list_response_queue,
  list_reviews,
} from "../../../api/commands";
import { hasPhotos } from "../../../shared/responses/ruleMatch";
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

/** The `filter` argument of `list_reviews`, snake-case as the store reads it. */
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
  };
}

/** The rows to list: the limit applies natively first, then "photo only" narrows what came. */
export function narrowToPhotos<T extends { photo_links_json?: string | null }>(rows: T[], photoOnly: boolean): T[] {
  return photoOnly ? rows.filter((row) => hasPhotos(row.photo_links_json)) : rows;
}

/** A value that holds `fallback` until loaded and after a failure, and the answer of its latest load only. */
function createLoad<T, A>(name: string, fetch: (argument: A) => Promise<T>, fallback: T) {
  const [value, setValue] = createSignal<T>(fallback);
  const [loading, setLoading] = createSignal(false);
  // A newer load can start before an older one answers; the older answer must not win.
  let latest = 0;
  const run = async (argument: A) => {
    const ticket = ++latest;
    setLoading(true);
    try {
      const answer = await fetch(argument);
      if (ticket === latest) setValue(() => answer ?? fallback);
    } catch (error) {
      console.error(`${name}:`, error);
      if (ticket === latest) setValue(() => fallback);
    } finally {
      if (ticket === latest) setLoading(false);
    }
  };
  return { value, loading, run };
}

type Bounds = ReturnType<typeof periodBounds>;
// The views read the native records' fields by name.
export type AnyRow = Record<string, any>;

export function createReputationLoads() {
  const loads = {
    overview: createLoad<AnyRow | null, void>("get_reputation_overview", () => get_reputation_overview(), null),
    summary: createLoad<AnyRow | null, Bounds>("get_reviews_summary", (b) => get_reviews_summary(b.periodFrom, b.periodTo), null),
    health: createLoad<AnyRow | null, Bounds>("get_product_health", (b) => get_product_health(b.periodFrom, b.periodTo), null),
    trend: createLoad<AnyRow[], Bounds>("get_rating_trend", (b) => get_rating_trend(b.periodFrom, b.periodTo), []),
    insights: createLoad<AnyRow | null, Bounds>("get_reputation_insights", (b) => get_reputation_insights(b.periodFrom, b.periodTo), null),
    backlog: createLoad<AnyRow | null, void>("get_review_backlog", () => get_review_backlog(), null),
    settings: createLoad<AnyRow | null, void>("get_response_settings", () => get_response_settings(), null),
    pending: createLoad<number, void>("list_response_queue", async () => (await list_response_queue<unknown[]>("pending")).length, 0),
    reviews: createLoad<AnyRow[], ListKeys>("list_reviews", async (keys) => narrowToPhotos(await list_reviews<AnyRow[]>(reviewsFilter(keys)), keys.photoOnly), []),
    questions: createLoad<AnyRow[], void>("list_questions", () => list_questions({ is_answered: null, limit: LIST_LIMIT }), []),
  };
  const loadPeriod = (period: Period) => {
    const bounds = periodBounds(period);
    return Promise.all([loads.summary, loads.health, loads.trend, loads.insights].map((load) => load.run(bounds)));
  };
  const reloadAll = (keys: ListKeys) =>
    Promise.all([
      loads.overview.run(),
      loadPeriod(keys.period),
      loads.reviews.run(keys),
      loads.questions.run(),
      loads.backlog.run(),
      loads.settings.run(),
      loads.pending.run(),
    ]);
  return { ...loads, loadPeriod, reloadAll };
}
