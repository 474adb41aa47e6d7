// The reputation tab «Вестовик»: for a period, what buyers say about the shop — reviews and their
// ratings, questions and the work queue of answers — and the synchronisation that loads them.
import { createEffect, createSignal, For, Match, on, onCleanup, Show, Switch } from "solid-js";
import { get_review_details, save_response_settings, sync_reputation_now } from "../../../api/commands";
import { formatCount } from "../../../shared/format";
import { errorText } from "../errorText";
import type { InitialSubTab } from "../params";
import { successText, unansweredOneStar, warningText, type ReputationSyncResult } from "./banners";
import { createReputationLoads, type AnyRow } from "./loads";
import type { BacklogScope, ListKeys } from "./reviewPages";
import { DEFAULT_DAYS, lastDays, PRESETS, type Period } from "./period";
import PeriodFilter from "../PeriodFilter";
import ReviewDetailsModal from "./ReviewDetailsModal";
import ReviewInsightsView from "./ReviewInsightsView";
import ReviewProcessingPanel from "./ReviewProcessingPanel";
import ProductHealthView from "./ProductHealthView";
import QuestionsView from "./QuestionsView";
import RatingDistributionView, { type TrendPoint } from "./RatingDistributionView";
import ReviewsListView, { type ProductFilter } from "./ReviewsListView";
import styles from "./ReputationTab.module.css";

export interface ReputationTabProps {
  initialSubTab?: InitialSubTab;
  initialReviewId?: string;
  /** Called whenever the review details modal closes. */
  onCloseDrillDown: () => void;
}

type SubTabId = "distribution" | "list" | "health" | "insights" | "questions";

const SEARCH_PAUSE_MS = 350;
/** The backlog's "≤3★ — требуют человека". */
const LOW_RATING_MAX = 3;

export default function ReputationTab(props: ReputationTabProps) {
  const [period, setPeriod] = createSignal<Period>(lastDays(DEFAULT_DAYS));
  const [subTab, setSubTab] = createSignal<SubTabId>(props.initialSubTab ?? "distribution");
  const [backlog, setBacklog] = createSignal<BacklogScope | null>(null);
  const [listRating, setListRating] = createSignal<number | null>(null);
  const [listAnswered, setListAnswered] = createSignal<boolean | null>(null);
  const [photoOnly, setPhotoOnly] = createSignal(false);
  const [searchInput, setSearchInput] = createSignal("");
  const [search, setSearch] = createSignal("");
  const [productFilter, setProductFilter] = createSignal<ProductFilter | null>(null);
  const [syncing, setSyncing] = createSignal(false);
  const [syncResult, setSyncResult] = createSignal<ReputationSyncResult | null>(null);
  const [syncError, setSyncError] = createSignal<string | null>(null);
  const [openReview, setOpenReview] = createSignal<AnyRow | null>(null);

  const loads = createReputationLoads();
  const listKeys = (): ListKeys => ({
    period: period(),
    backlog: backlog(),
    rating: listRating(),
    answered: listAnswered(),
    photoOnly: photoOnly(),
    nmId: productFilter()?.nm ?? null,
    search: search(),
  });
  const reloadAll = () => void loads.reloadAll(listKeys(), subTab() === "insights");

  reloadAll();
  createEffect(on(period, (current) => void loads.loadPeriod(current, subTab() === "insights"), { defer: true }));
  createEffect(on(subTab, (shown) => shown === "insights" && void loads.showInsights(period()), { defer: true }));
  // A period chosen after a backlog counter opened the list is the list's period again.
  createEffect(on(period, () => setBacklog(null), { defer: true }));
  createEffect(on(listKeys, (keys) => void loads.reviews.run(keys), { defer: true }));

  let searchTimer: ReturnType<typeof setTimeout> | undefined;
  const onSearch = (text: string) => {
    setSearchInput(text);
    clearTimeout(searchTimer);
    searchTimer = setTimeout(() => setSearch(text.trim()), SEARCH_PAUSE_MS);
  };

  // A synchronisation outlives the tab natively; a destroyed tab neither shows nor reloads after it.
  let alive = true;
  onCleanup(() => {
    alive = false;
    clearTimeout(searchTimer);
  });

  const sync = async () => {
    if (syncing()) return;
    setSyncing(true);
    setSyncResult(null);
    setSyncError(null);
    try {
      setSyncResult(await sync_reputation_now<ReputationSyncResult>());
      if (alive) reloadAll();
    } catch (error) {
      setSyncError(errorText(error));
    } finally {
      setSyncing(false);
    }
  };

  if (props.initialReviewId) {
    setSubTab("list");
    get_review_details<AnyRow>(props.initialReviewId).then(
      (review) => (review ? setOpenReview(review) : console.warn("review not found:", props.initialReviewId)),
      (error) => console.error("get_review_details:", error),
    );
  }

  // After an answer the open details read the review again, so that they show what was just
  // stored (its answer and state) and not the row as it was opened; the list reloads alongside.
  const afterAnswer = () => {
    reloadAll();
    const open = openReview();
    if (!open) return;
    get_review_details<AnyRow>(String(open.id)).then(
      (review) => review && openReview()?.id === open.id && setOpenReview(review),
      (error) => console.error("get_review_details:", error),
    );
  };

  const showList = (answered: boolean | null, rating: number | null, scope: BacklogScope | null = null) => {
    setBacklog(scope);
    setListRating(rating);
    setListAnswered(answered);
    setSubTab("list");
  };
  // A rating chosen in the list replaces the backlog's "up to".
  const chooseRating = (rating: number | null) => {
    const scope = backlog();
    if (scope?.ratingMax != null) setBacklog({ ratingMax: null });
    setListRating(rating);
  };

  const toggleAuto = async () => {
    const settings = loads.settings.value();
    if (!settings) return;
    try {
      await save_response_settings({ ...settings, auto_send_enabled: !settings.auto_send_enabled, updated_at: new Date().toISOString() });
    } catch (error) {
      console.error("save_response_settings:", error);
    }
    void loads.settings.run();
  };

  // The notice speaks of unanswered one-star reviews, so it counts the backlog's, of any date.
  const oneStarBacklog = () => Number(loads.backlog.value()?.by_rating?.[0] ?? 0);
  const showOneStarNotice = () => oneStarBacklog() > 0 && Number(loads.overview.value()?.unanswered_reviews ?? 0) > 0;
  const showLocalRating = () => {
    const overview = loads.overview.value();
    return !!overview?.latest_rating && overview.latest_rating.valuation == null && Number(overview.local_total_reviews ?? 0) > 0;
  };

  const subTabs = (): { id: SubTabId; icon: string; label: string; badge: number | null }[] => [
    { id: "distribution", icon: "📊", label: "Распределение", badge: Number(loads.summary.value()?.total ?? 0) },
    { id: "list", icon: "📜", label: "Список отзывов", badge: loads.reviews.total() },
    { id: "health", icon: "💚", label: "Здоровье товаров", badge: Number(loads.health.value()?.summary?.products_with_sales ?? 0) },
    { id: "insights", icon: "💡", label: "Инсайты", badge: null },
    {
      id: "questions",
      icon: "❓",
      label: "Вопросы",
      badge: loads.overview.value() ? Number(loads.overview.value()?.unanswered_questions ?? 0) : loads.questions.value().length,
    },
  ];

  return (
    <div class={styles.tab}>
      <div class={styles.filterBar}>
        <PeriodFilter period={period()} onChange={setPeriod} presets={PRESETS} lastDays={(days) => lastDays(days)} />
        <button
          type="button"
          class={styles.btnSync}
          disabled={syncing()}
          title="Загрузить отзывы и вопросы с WB. ~10-15 секунд."
          onClick={() => void sync()}
        >
          {syncing() ? "⏳ Синхронизация..." : "🔄 Обновить отзывы"}
        </button>
      </div>

      <Switch>
        <Match when={syncing()}>
          <div class={styles.syncBanner} role="status">
            ⏳ <b>Синхронизация идёт…</b> Загружаем отзывы, вопросы и рейтинг с WB. Обычно ~10-15 секунд.
          </div>
        </Match>
        <Match when={syncError()}>
          {(error) => (
            <div class={styles.errorBanner} role="alert">
              ❌ Ошибка синхронизации: {error()}
            </div>
          )}
        </Match>
        <Match when={syncResult()}>
          {(result) => (
            <Show
              when={result().warnings?.length}
              fallback={
                <div class={styles.successBanner} role="status">
                  {successText(result())}
                </div>
              }
            >
              <div class={styles.warningBanner} role="status">
                {warningText(result())}
                <details class={styles.warningDetails}>
                  <summary>Подробнее</summary>
                  <ul class={styles.warningList}>
                    <For each={result().warnings}>{(warning) => <li>{warning}</li>}</For>
                  </ul>
                </details>
              </div>
            </Show>
          )}
        </Match>
      </Switch>

      <ReviewProcessingPanel
        backlog={loads.backlog.value()}
        settings={loads.settings.value()}
        queuePending={loads.pending.value()}
        summary={loads.summary.value()}
        overview={loads.overview.value()}
        onToggleAuto={() => void toggleAuto()}
        onBulkDone={reloadAll}
        onOpenLowRatings={() => {
          setProductFilter(null);
          showList(false, null, { ratingMax: LOW_RATING_MAX });
        }}
      />

      <Show when={showOneStarNotice()}>
        <div class={styles.criticalBanner} role="alert">
          <span class={styles.criticalIcon}>⚠️</span>
          <span class={styles.criticalText}>
            <b>{oneStarBacklog()}</b>
            {` ${unansweredOneStar(oneStarBacklog())}. Реагируйте быстро — пропущенный 1★ в первые 24ч проседает карточку в выдаче.`}
          </span>
          <button type="button" class={styles.criticalBtn} onClick={() => showList(false, 1, { ratingMax: null })}>
            Показать
          </button>
        </div>
      </Show>

      <Show when={showLocalRating()}>
        <div class={styles.infoBanner}>
          ℹ️ Рейтинг рассчитан локально из загруженных отзывов. Для синхронизации серверного значения WB настройте Сервисный токен с
          правом «Вопросы и отзывы» — Personal токен не даёт доступа к этому endpoint.
        </div>
      </Show>

      <div class={styles.subTabs} role="tablist">
        <For each={subTabs()}>
          {(tab) => (
            <button
              type="button"
              role="tab"
              aria-selected={subTab() === tab.id}
              class={subTab() === tab.id ? `${styles.subTab} ${styles.subTabActive}` : styles.subTab}
              onClick={() => setSubTab(tab.id)}
            >
              <span class={styles.subTabIcon}>{tab.icon}</span> {tab.label}
              <Show when={tab.badge !== null}>
                <span class={styles.subTabCount}>{formatCount(tab.badge)}</span>
              </Show>
            </button>
          )}
        </For>
      </div>

      <Switch>
        <Match when={subTab() === "distribution"}>
          <RatingDistributionView summary={loads.summary.value()} trend={loads.trend.value() as TrendPoint[]} />
        </Match>
        <Match when={subTab() === "health"}>
          <ProductHealthView
            report={loads.health.value()}
            loading={loads.health.loading()}
            onOpenProduct={(nm, name, unansweredOnly) => {
              setProductFilter({ nm, name });
              showList(unansweredOnly ? false : null, null);
            }}
            onOpenInsights={() => setSubTab("insights")}
          />
        </Match>
        <Match when={subTab() === "insights"}>
          <ReviewInsightsView insights={loads.insights.value()} loading={loads.insights.loading()} />
        </Match>
        <Match when={subTab() === "questions"}>
          <QuestionsView questions={loads.questions.value()} loading={loads.questions.loading()} />
        </Match>
        <Match when={subTab() === "list"}>
          <ReviewsListView
            pages={loads.reviews}
            backlog={backlog()}
            rating={listRating()}
            answered={listAnswered()}
            photoOnly={photoOnly()}
            search={searchInput()}
            productFilter={productFilter()}
            onRating={chooseRating}
            onClearBacklog={() => setBacklog(null)}
            onAnswered={setListAnswered}
            onPhotoOnly={setPhotoOnly}
            onSearch={onSearch}
            onClearProduct={() => setProductFilter(null)}
            onOpenReview={setOpenReview}
          />
        </Match>
      </Switch>

      <Show when={openReview()}>
        {(review) => (
          <ReviewDetailsModal
            review={review()}
            onClose={() => {
              setOpenReview(null);
              props.onCloseDrillDown();
            }}
            onAnswered={afterAnswer}
          />
        )}
      </Show>
    </div>
  );
}
