// The tab "Факторный анализ": two periods from a comparison mode, `compute_factor_analysis` of
// them, the profit bridge with the expandable commission and the factor table. It computes only
// while it is shown, on entry and on every change of the mode, the custom dates or the SKU.
import { createEffect, createMemo, createSignal, For, on, Show } from "solid-js";
import { compute_factor_analysis } from "../../../api/commands";
import EChart from "../../../shared/charts/EChart";
import { useDashboard } from "../context";
import { localYesterday } from "../filters";
import { COMPARISON_MODES, comparisonPeriods, type ComparisonMode, type CustomDates } from "./comparisonPeriods";
import { clickableKeys, factorSteps, factorTableRows, money, percentChange, signedMoney, type FactorResult } from "./factorSteps";
import { factorWaterfallOption } from "./factorWaterfallChart";
import styles from "../DashboardTabs.module.css";

const NO_CUSTOM: CustomDates = { currFrom: "", currTo: "", prevFrom: "", prevTo: "" };
const CUSTOM_FIELDS: [keyof CustomDates, string][] = [
  ["currFrom", "Curr от"],
  ["currTo", "Curr до"],
  ["prevFrom", "Prev от"],
  ["prevTo", "Prev до"],
];

/** The text of a failed call: the error text, else its message, else "Ошибка вызова". */
const errorText = (error: unknown): string =>
  typeof error === "string" ? error : error instanceof Error && error.message ? error.message : "Ошибка вызова";

export default function FactorAnalysisTab() {
  const { state } = useDashboard();
  const [mode, setMode] = createSignal<ComparisonMode>("WoW");
  const [custom, setCustom] = createSignal<CustomDates>(NO_CUSTOM);
  const [skuId, setSkuId] = createSignal<number | null>(null);
  const [result, setResult] = createSignal<FactorResult | null>(null);
  const [loading, setLoading] = createSignal(false);
  const [error, setError] = createSignal<string | null>(null);
  const [expanded, setExpanded] = createSignal(false);
  const periods = createMemo(() => comparisonPeriods(mode(), localYesterday(), custom()));
  let request = 0;

  createEffect(
    on([periods, skuId], async ([chosen, sku]) => {
      const ticket = ++request;
      if (!chosen) {
        setResult(null);
        return;
      }
      setLoading(true);
      setError(null);
      try {
        const answer = await compute_factor_analysis<FactorResult>(chosen.current.from, chosen.current.to, chosen.previous.from, chosen.previous.to, sku);
        if (ticket === request) setResult(answer);
      } catch (failure) {
        if (ticket === request) {
          setError(errorText(failure));
          setResult(null);
        }
      } finally {
        if (ticket === request) setLoading(false);
      }
    }),
  );

  const quality = () => result()?.data_quality;
  const steps = createMemo(() => (result() ? factorSteps(result()!, expanded()) : []));
  const clickable = createMemo(() => (result() ? clickableKeys(result()!, expanded()) : []));
  const option = createMemo(() => factorWaterfallOption(steps(), clickable()));
  const toggleAt = (index: number) => {
    const step = steps()[index];
    if (step && clickable().includes(step.key)) setExpanded(!expanded());
  };

  return (
    <div class={styles.tab}>
      <div class={styles.row} role="group" aria-label="Фильтры факторного анализа">
        <label class={styles.row}>
          Сравнение
          <select class={styles.input} value={mode()} onChange={(event) => setMode(event.currentTarget.value as ComparisonMode)}>
            <For each={COMPARISON_MODES}>{(entry) => <option value={entry.key}>{entry.label}</option>}</For>
          </select>
        </label>
        <Show when={mode() === "custom"}>
          <For each={CUSTOM_FIELDS}>
            {([field, label]) => (
              <label class={styles.row}>
                {label}
                <input
                  type="date"
                  class={styles.input}
                  value={custom()[field]}
                  onChange={(event) => setCustom({ ...custom(), [field]: event.currentTarget.value })}
                />
              </label>
            )}
          </For>
        </Show>
        <span class={styles.muted}>|</span>
        <label class={styles.row}>
          SKU
          <select
            class={styles.input}
            value={String(skuId() ?? "")}
            onChange={(event) => setSkuId(event.currentTarget.value ? Number(event.currentTarget.value) : null)}
          >
            <option value="">Все товары</option>
            <For each={state.frame()?.unique_skus ?? []}>
              {(sku) => (
                <option value={String(sku.nm_id)}>
                  {sku.name} ({sku.nm_id})
                </option>
              )}
            </For>
          </select>
        </label>
      </div>

      <Show when={periods()}>
        {(chosen) => (
          <div class={styles.muted}>
            <div>
              Curr: {chosen().current.from} — {chosen().current.to}
            </div>
            <div>
              Prev: {chosen().previous.from} — {chosen().previous.to}
            </div>
          </div>
        )}
      </Show>
      <Show when={periods()?.warning}>{(warning) => <p class={styles.warning}>⚠ {warning()}</p>}</Show>
      <Show when={quality()?.warning}>{(warning) => <p class={styles.warning}>⚠ {warning()}</p>}</Show>

      <Show when={!result() && !error() && !loading() && periods()}>
        <div class={styles.notice}>
          <b>Факторный анализ прибыли</b>
          <p>
            Модель аддитивная: ΔNet = ΔRevenue − ΔCommission − ΔLogistics − ΔStorage − ΔAds − ΔCOGS − … − ΔTax. Вклады факторов в сумме
            точно дают изменение прибыли. Клик по комиссии раскрывает её на пять компонентов.
          </p>
        </div>
      </Show>
      <Show when={loading()}>
        <div aria-label="Загрузка факторного анализа" aria-busy="true">
          <div class={styles.card} style={{ height: "200px" }} />
          <For each={[1, 2, 3, 4, 5, 6]}>{() => <div class={styles.card} style={{ height: "20px" }} />}</For>
        </div>
      </Show>
      <Show when={error()}>
        {(text) => (
          <p class={styles.errorBox}>
            <b>Ошибка:</b> {text()}
          </p>
        )}
      </Show>
      <Show when={mode() === "custom" && !periods() && !loading()}>
        <p class={styles.muted}>Заполните все 4 даты для custom-режима (curr: от/до + prev: от/до).</p>
      </Show>

      <Show when={result() && quality()}>
        <Show when={!quality()!.prev_has_data && !quality()!.curr_has_data}>
          <div class={styles.notice}>
            <div>∅</div>
            <b>Нет данных за выбранные периоды</b>
            <p>Попробуйте выбрать другой режим сравнения или выполните синхронизацию за более широкий диапазон дат на странице «Синхронизация».</p>
          </div>
        </Show>
        <Show when={quality()!.curr_has_data && !quality()!.prev_has_data}>
          <p class={styles.notice}>
            <b>⚠ Нет данных за prev-период</b> — сравнение невозможно. Попробуйте другой режим (например, с более коротким интервалом) или
            выполните синхронизацию за более ранний период.
          </p>
        </Show>
      </Show>

      <Show when={result() && quality()?.prev_has_data !== false && quality()?.curr_has_data !== false && steps().length > 0 ? result() : null}>
        {(ready) => (
          <>
            <section class={styles.card}>
              <div class={styles.row}>
                <b>ΔЧистая прибыль: {signedMoney(ready().delta_net_profit)}</b>
                <span
                  class={styles.chip}
                  title="Первый столбец — прибыль prev-периода, последний — прибыль curr-периода, между ними вклады факторов: зелёный поднимает прибыль, красный опускает. Для расходов рост — красный."
                >
                  ?
                </span>
                <span class={styles.muted}>
                  (prev {money(ready().prev_net_profit)} → curr {money(ready().curr_net_profit)})
                </span>
                <Show when={expanded()}>
                  <button type="button" class={styles.linkButton} onClick={() => setExpanded(false)}>
                    ▲ Свернуть Комиссию WB
                  </button>
                </Show>
              </div>
              <Show when={option()}>{(ready) => <EChart option={ready()} height={440} onItemClick={(click) => toggleAt(click.dataIndex)} />}</Show>
            </section>
            <FactorTable result={ready()} expanded={expanded()} />
          </>
        )}
      </Show>
    </div>
  );
}

function FactorTable(props: { result: FactorResult; expanded: boolean }) {
  const tone = (value: number) => ({ color: value >= 0 ? "#22c55e" : "#ef4444" });
  return (
    <section class={styles.card}>
      <h3 class={styles.cardTitle}>
        Сводка по факторам{" "}
        <span class={styles.chip} title="Prev и Curr — значения фактора в двух периодах, Δ — их разница, %∆ — относительное изменение, «В прибыль» — вклад фактора в изменение чистой прибыли.">
          ?
        </span>
      </h3>
      <table class={styles.table}>
        <thead>
          <tr>
            <For each={["Фактор", "Prev", "Curr", "Δ", "%∆", "В прибыль"]}>{(header) => <th>{header}</th>}</For>
          </tr>
        </thead>
        <tbody>
          <For each={factorTableRows(props.result, props.expanded)}>
            {(row) => (
              <tr style={row.component ? { background: "rgba(249, 115, 22, 0.06)" } : undefined}>
                <td>{row.component ? `↳ ${row.label}` : row.label}</td>
                <td>{money(row.prev_value)}</td>
                <td>{money(row.curr_value)}</td>
                <td>{signedMoney(row.delta)}</td>
                <td>{percentChange(row.delta_pct)}</td>
                <td style={tone(row.contribution_to_profit)}>{signedMoney(row.contribution_to_profit)}</td>
              </tr>
            )}
          </For>
          <tr>
            <td>
              <b>Итого ΔПрибыль</b>
            </td>
            <td />
            <td />
            <td />
            <td />
            <td style={tone(props.result.delta_net_profit)}>
              <b>{signedMoney(props.result.delta_net_profit)}</b>
            </td>
          </tr>
        </tbody>
      </table>
    </section>
  );
}
