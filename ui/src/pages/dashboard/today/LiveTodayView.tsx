// The tab "🔴 Сегодня": the day as it runs, from the module-level `RealtimeStore`. On mount it
// refreshes when the kept snapshot is missing or older than a minute, then every five minutes,
// and ticks its clock every 20 s; both timers stop when the view unmounts.
import { createMemo, createSignal, ErrorBoundary, onCleanup, onMount, Show } from "solid-js";
import { LIVE_REFRESH_MS, LIVE_TICK_MS, RealtimeStore, realtimeIsStale, refreshRealtime } from "../../../stores/realtime";
import HourlyChart from "./HourlyChart";
import { AdBlock, ChangeFeed, ForecastBlock, LiveKpiCards, SignalList, TemperatureCard, TopProducts } from "./LiveParts";
import { liveSignals } from "./signals";
import { ageOf } from "./format";
import styles from "./Today.module.css";
import tabs from "../DashboardTabs.module.css";

export default function LiveTodayView() {
  return (
    <ErrorBoundary
      fallback={(error) => (
        <div class={tabs.errorBox}>
          Ошибка отображения раздела «Сегодня»: {String(error)}{" "}
          <button type="button" class={tabs.button} onClick={() => window.location.reload()}>
            Перезагрузить
          </button>
        </div>
      )}
    >
      <LiveToday />
    </ErrorBoundary>
  );
}

function LiveToday() {
  const [now, setNow] = createSignal(new Date());
  onMount(() => {
    if (realtimeIsStale()) void refreshRealtime();
    const refresh = setInterval(() => void refreshRealtime(), LIVE_REFRESH_MS);
    const tick = setInterval(() => setNow(new Date()), LIVE_TICK_MS);
    onCleanup(() => {
      clearInterval(refresh);
      clearInterval(tick);
    });
  });
  const snapshot = () => RealtimeStore.snapshot;
  const signals = createMemo(() => (snapshot() ? liveSignals(snapshot()!, now().getHours()) : []));
  const cacheMinutes = () => {
    const age = snapshot()?.data_quality.cache_age_seconds ?? 0;
    return age > 30 ? ` · из кеша (${Math.round(age / 60)} мин)` : "";
  };

  return (
    <div class={tabs.tab}>
      <div class={tabs.row}>
        <span class={styles.live} aria-hidden="true" />
        <h2 class={tabs.cardTitle}>Сегодня вживую</h2>
        <span style={{ flex: 1 }} />
        <Show when={snapshot()}>
          {(shown) => (
            <span class={tabs.muted}>
              Обновлено {ageOf(shown().fetched_at, now().getTime())}
              {cacheMinutes()}
            </span>
          )}
        </Show>
        <button type="button" class={tabs.button} disabled={RealtimeStore.loading} onClick={() => void refreshRealtime()}>
          {RealtimeStore.loading ? "Обновление…" : "🔄 Обновить"}
        </button>
      </div>
      <Show when={RealtimeStore.loading && !snapshot()}>
        <p class={tabs.muted}>Загрузка реалтайм-данных… Первый запрос может занять до минуты.</p>
      </Show>
      <Show when={RealtimeStore.error}>
        {(error) => (
          <div class={tabs.errorBox}>
            Не удалось обновить данные: {error()}{" "}
            <button type="button" class={tabs.button} onClick={() => void refreshRealtime()}>
              Повторить
            </button>
          </div>
        )}
      </Show>
      <Show when={snapshot()}>
        {(shown) => (
          <>
            <div class={styles.strip}>
              <TemperatureCard snapshot={shown()} />
              <LiveKpiCards snapshot={shown()} />
            </div>
            <Show when={shown().data_quality.warning}>{(warning) => <p class={tabs.notice}>⚠️ {warning()}</p>}</Show>
            <Show when={shown().ad_today}>{(ads) => <AdBlock ads={ads()} />}</Show>
            <Show when={shown().orders_today === 0 && shown().cancelled_today === 0}>
              <p class={tabs.muted}>Заказов за сегодня пока нет — день только начался. Карточка обновляется автоматически каждые 5 минут.</p>
            </Show>
            <Show when={shown().orders_today > 0}>
              <ForecastBlock snapshot={shown()} />
              <HourlyChart snapshot={shown()} now={now()} />
              <SignalList signals={signals()} />
              <ChangeFeed changes={RealtimeStore.changes} now={now().getTime()} />
              <Show when={shown().by_sku_top.length > 0}>
                <TopProducts products={shown().by_sku_top} />
              </Show>
            </Show>
          </>
        )}
      </Show>
    </div>
  );
}
