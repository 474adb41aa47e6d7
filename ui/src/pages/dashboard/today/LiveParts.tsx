// The blocks of the live view: the temperature card, the animated KPI cards, today's advertising,
// the end-of-day forecast, the signals, the change feed and the top 10. Product names are text.
import { For, Show } from "solid-js";
import { formatCount, formatPercent, pluralRu } from "../../../shared/format";
import type { LiveChange } from "../../../stores/liveChanges";
import type { LiveSnapshot } from "../../../stores/liveSnapshot";
import { createAnimatedNumber } from "./animatedNumber";
import { changeText } from "./changes";
import type { Signal } from "./signals";
import { ageOf, buyoutSourceLabel, roubles, signedPercent, signedRoubles } from "./format";
import { dayTone, RING_RADIUS, ringDash, ringPercent } from "./tone";
import styles from "./Today.module.css";
import tabs from "../DashboardTabs.module.css";

const profitTone = (value: number) => (value > 0 ? tabs.rising : value < 0 ? tabs.falling : undefined);

export function TemperatureCard(props: { snapshot: LiveSnapshot }) {
  const tone = () => dayTone(props.snapshot);
  return (
    <div class={`${tabs.card} ${styles.tone}`} data-tone={tone().tone} aria-label="Температура дня">
      <div class={tabs.muted}>Температура дня</div>
      <svg viewBox="0 0 100 100" width="80" height="80" aria-hidden="true">
        <circle cx="50" cy="50" r={RING_RADIUS} fill="none" stroke="#e7e5e4" stroke-width="8" />
        <Show when={tone().tone !== "none"}>
          <circle
            cx="50"
            cy="50"
            r={RING_RADIUS}
            fill="none"
            stroke="currentColor"
            stroke-width="8"
            stroke-dasharray={ringDash(ringPercent(props.snapshot.tempo_pct ?? 0))}
            transform="rotate(-90 50 50)"
            data-ring=""
          />
        </Show>
      </svg>
      <div>
        {tone().emoji} <b>{tone().label}</b>
      </div>
      <div class={tabs.muted}>
        {props.snapshot.tempo_pct === null ? "темп появится позже" : `темп ${signedPercent(props.snapshot.tempo_pct)} к норме`}
      </div>
    </div>
  );
}

function paceBadge(percent: number | null, label: string, missing: string): string {
  if (percent === null) return missing;
  return `${percent >= 0 ? "▲" : "▼"} ${Math.abs(Math.round(percent))}% ${label}`;
}

function LiveCard(props: { title: string; value: number; format: (value: number) => string; secondary: string; valueClass?: string }) {
  const animated = createAnimatedNumber(() => props.value);
  return (
    <div
      class={tabs.card}
      classList={{ [styles.flashUp]: animated.flash() === "up", [styles.flashDown]: animated.flash() === "down" }}
      aria-label={props.title}
    >
      <div class={tabs.muted}>{props.title}</div>
      <b class={props.valueClass}>{props.format(animated.shown())}</b>
      <div class={tabs.muted}>{props.secondary}</div>
    </div>
  );
}

export function LiveKpiCards(props: { snapshot: LiveSnapshot }) {
  const s = () => props.snapshot;
  const cancelled = () =>
    s().cancelled_today > 0 ? ` · ${s().cancelled_today} ${pluralRu(s().cancelled_today, "отмена", "отмены", "отмен")}` : "";
  return (
    <>
      <LiveCard
        title="Заказов сегодня"
        value={s().orders_today}
        format={formatCount}
        secondary={paceBadge(s().tempo_pct, "к норме", "сравнение появится позже") + cancelled()}
      />
      <LiveCard title="Сумма заказов" value={s().orders_value_rub} format={roubles} secondary={paceBadge(s().vs_last_week_pct, "vs прошлая неделя", "")} />
      <LiveCard
        title="Прогноз выкупа"
        value={s().predicted_buyouts_rub}
        format={roubles}
        secondary={s().orders_value_rub > 0 ? `выкуп ~${Math.round((s().predicted_buyouts_rub / s().orders_value_rub) * 100)}%` : "по историческому % выкупа"}
      />
      <LiveCard
        title="Прогноз прибыли"
        value={s().predicted_profit_rub}
        format={signedRoubles}
        valueClass={profitTone(s().predicted_profit_rub)}
        secondary={
          s().predicted_buyouts_rub > 0 ? `маржа ~${Math.round((s().predicted_profit_rub / s().predicted_buyouts_rub) * 100)}%` : "оценка после выкупа"
        }
      />
    </>
  );
}

export function AdBlock(props: { ads: NonNullable<LiveSnapshot["ad_today"]> }) {
  const figures = () => [
    [roubles(props.ads.spend_rub), "расход"],
    [`${Math.round(props.ads.drr_pct)}%`, "ДРР"],
    [formatCount(props.ads.views), "показы"],
    [formatCount(props.ads.clicks), "клики"],
    [formatPercent(props.ads.ctr_pct), "CTR"],
    [roubles(props.ads.cpc_rub), "CPC"],
  ];
  return (
    <section class={tabs.card}>
      <h3 class={tabs.cardTitle}>
        Реклама сегодня{" "}
        <span class={tabs.muted}>
          {props.ads.campaigns} {pluralRu(props.ads.campaigns, "кампания", "кампании", "кампаний")}
        </span>
      </h3>
      <div class={tabs.row}>
        <For each={figures()}>
          {([value, label]) => (
            <span class={tabs.chip}>
              <b>{value}</b> {label}
            </span>
          )}
        </For>
      </div>
    </section>
  );
}

const days = (count: number) => `${count} ${pluralRu(count, "день", "дня", "дней")}`;

export function ForecastBlock(props: { snapshot: LiveSnapshot }) {
  const s = () => props.snapshot;
  return (
    <section class={tabs.card}>
      <h3 class={tabs.cardTitle}>
        Прогноз конца дня
        <Show when={s().baseline_days > 0}>
          <span class={tabs.muted}> профиль {days(s().baseline_days)}</span>
        </Show>
      </h3>
      <Show
        when={s().forecast}
        fallback={
          <p class={tabs.muted}>
            {s().baseline_days === 0
              ? "Недостаточно истории — профиль появится после нескольких дней синхронизации."
              : "Прогноз появится позже — пока мало данных за сегодня для надёжной оценки."}
          </p>
        }
      >
        {(forecast) => (
          <>
            <div class={tabs.row}>
              <span>
                ~{formatCount(forecast().orders_eod)} {pluralRu(Math.round(forecast().orders_eod), "заказ", "заказа", "заказов")}
              </span>
              <span>~{roubles(forecast().value_eod_rub)} выручки</span>
              <span class={profitTone(forecast().profit_eod_rub)}>~{signedRoubles(forecast().profit_eod_rub)} прибыли</span>
              <span class={tabs.muted}>±{Math.round(forecast().confidence_pct)}% точность прогноза</span>
            </div>
            <p class={tabs.muted}>
              📈 на {Math.abs(Math.round(forecast().vs_typical_pct))}% {forecast().vs_typical_pct >= 0 ? "выше" : "ниже"} обычного дня
              {forecast().day_rank === 1 && s().baseline_days >= 3 ? ` · идём на лучший день за ${days(s().baseline_days)}` : ""}
            </p>
          </>
        )}
      </Show>
    </section>
  );
}

export function SignalList(props: { signals: Signal[] }) {
  return (
    <section class={tabs.card}>
      <h3 class={tabs.cardTitle}>
        Что происходит сейчас <span class={tabs.muted}>авто-сводка</span>
      </h3>
      <Show when={props.signals.length > 0} fallback={<p class={tabs.muted}>Пока без особых сигналов — день идёт штатно.</p>}>
        <ul aria-label="Сигналы">
          <For each={props.signals}>
            {(signal) => (
              <li class={styles[`severity${signal.severity}`]}>
                {signal.icon} {signal.text}
                <Show when={signal.action}>
                  <span class={tabs.muted}> → {signal.action}</span>
                </Show>
              </li>
            )}
          </For>
        </ul>
      </Show>
    </section>
  );
}

const clock = (at: number) => {
  const time = new Date(at);
  return `${String(time.getHours()).padStart(2, "0")}:${String(time.getMinutes()).padStart(2, "0")}`;
};

export function ChangeFeed(props: { changes: LiveChange[]; now: number }) {
  return (
    <section class={tabs.card}>
      <h3 class={tabs.cardTitle}>
        Изменения <span class={tabs.muted}>обновляется каждые ~5 мин</span>
      </h3>
      <Show when={props.changes.length > 0} fallback={<p class={tabs.muted}>Изменений пока не было — следующая проверка через несколько минут.</p>}>
        <ul aria-label="Изменения">
          <For each={props.changes}>
            {(change) => (
              <li>
                <span class={tabs.muted}>{clock(change.at)}</span> {changeText(change)} <span class={tabs.muted}>{ageOf(change.at, props.now)}</span>
              </li>
            )}
          </For>
        </ul>
      </Show>
    </section>
  );
}

const chipTone = (rate: number) => (rate >= 0.6 ? tabs.rising : rate >= 0.4 ? tabs.warning : tabs.falling);

export function TopProducts(props: { products: LiveSnapshot["by_sku_top"] }) {
  const largest = () => Math.max(1, ...props.products.map((product) => product.orders));
  return (
    <section class={tabs.card}>
      <h3 class={tabs.cardTitle}>Топ-10 SKU за сегодня</h3>
      <table class={tabs.table}>
        <thead>
          <tr>
            <For each={["#", "SKU", "Товар", "Заказов", "Сумма", "Выкуп (прогноз)"]}>{(header) => <th>{header}</th>}</For>
          </tr>
        </thead>
        <tbody>
          <For each={props.products}>
            {(product, index) => (
              <tr>
                <td>{index() + 1}</td>
                <td>{product.nm_id}</td>
                <td class={tabs.textCell} title={product.product_name ?? "—"}>
                  {product.product_name || "—"}
                </td>
                <td>
                  {formatCount(product.orders)}
                  <span style={{ display: "block", height: "3px", width: `${(product.orders / largest()) * 100}%`, background: "var(--color-primary)" }} />
                </td>
                <td>{roubles(product.value_rub)}</td>
                <td title={`Источник оценки выкупа: ${buyoutSourceLabel(product.buyout_rate_source)}`}>
                  <span class={`${tabs.chip} ${chipTone(product.buyout_rate_used)}`}>{Math.round(product.buyout_rate_used * 100)}%</span>{" "}
                  <span class={tabs.muted}>{buyoutSourceLabel(product.buyout_rate_source)}</span>
                </td>
              </tr>
            )}
          </For>
        </tbody>
      </table>
    </section>
  );
}
