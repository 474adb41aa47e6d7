// The ten data sets of the tab, the reviews list a page at a time (reviewPages.ts). Each load's
// failure is written to the console and replaced by its fallback; the user sees no error for them.
import { createSignal } from "solid-js";
import {
  count_response_queue,
  get_product_health,
  get_rating_trend,
  get_reputation_insights,
  get_reputation_overview,
  get_response_settings,
  get_review_backlog,
  get_reviews_summary,
  list_questions,
} from "../../../api/commands";
import { periodBounds, type Period } from "./period";
import { createReviewPages, type ListKeys } from "./reviewPages";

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
/** The answers waiting in the queue, of the count of each status. */
const pendingOf = (counts: { status: string; count: number }[]) => counts.find((entry) => entry.status === "pending")?.count ?? 0;
/** The questions are listed without pages, the newest 200. */
const QUESTIONS_LIMIT = 200;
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
    pending: createLoad<number, void>("count_response_queue", async () => pendingOf(await count_response_queue()), 0),
    reviews: createReviewPages(),
    questions: createLoad<AnyRow[], void>("list_questions", () => list_questions({ is_answered: null, limit: QUESTIONS_LIMIT }), []),
  };
  // The insights draw only in their own sub-tab, and read every review of the period: they are
  // asked when the sub-tab shows a period they were not yet read for.
  let insightsRead: string | null = null;
  const showInsights = (period: Period) => {
    const key = `${period.dateFrom}/${period.dateTo}`;
    if (key === insightsRead) return Promise.resolve();
    insightsRead = key;
    return loads.insights.run(periodBounds(period));
  };
  const loadPeriod = (period: Period, insightsShown: boolean) => {
    const bounds = periodBounds(period);
    insightsRead = null;
    return Promise.all([
      ...[loads.summary, loads.health, loads.trend].map((load) => load.run(bounds)),
      insightsShown ? showInsights(period) : Promise.resolve(),
    ]);
  };
  const reloadAll = (keys: ListKeys, insightsShown: boolean) =>
    Promise.all([
      loads.overview.run(),
      loadPeriod(keys.period, insightsShown),
      loads.reviews.run(keys),
      loads.questions.run(),
      loads.backlog.run(),
      loads.settings.run(),
      loads.pending.run(),
    ]);
  return { ...loads, loadPeriod, reloadAll, showInsights };
}
