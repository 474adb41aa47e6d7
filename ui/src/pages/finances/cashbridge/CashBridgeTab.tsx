// The cash bridge workspace: the week-by-week forecast of the selected scenario, its inputs, and
// scenario management. The forecast is always computed from the saved scenario, so recalculating
// is saving; every reload of the forecast or the list replaces the inputs with what was saved.
import { batch, createEffect, createSignal, For, on, onCleanup, Show } from "solid-js";
import {
  cash_bridge_check_alerts,
  cash_bridge_delete_scenario,
  cash_bridge_list_recurring,
  cash_bridge_list_scenarios,
  cash_bridge_roll_forward,
  cash_bridge_save_scenario,
  compute_cash_bridge,
} from "../../../api/commands";
import controls from "../../../shared/controls.module.css";
import ForecastView from "./forecast/ForecastView";
import WeekBreakdown from "./forecast/WeekBreakdown";
import Comparison from "./Comparison";
import HelpHint from "./HelpHint";
import GoalCard from "./inputs/GoalCard";
import LoanCard from "./inputs/LoanCard";
import OneOffs from "./inputs/OneOffs";
import Payouts from "./inputs/Payouts";
import Recurring from "./inputs/Recurring";
import { latestOnly } from "./loads";
import { NameDialog, DeleteDialog } from "./ScenarioDialogs";
import { buildScenarioRow, loadInputs, rowOf, type ScenarioInputs } from "./scenarioRow";
import StressPanel from "./StressPanel";
import type { CashBridgeRecurringRow, CashBridgeScenarioRow, ForecastResult } from "./types";
import { currentMonday, dottedDate, isStale } from "./weeks";
import type { Workspace } from "./workspace";
import { errorText, withErrorPrefix } from "../../../shared/errorPrefix";
import styles from "./cashbridge.module.css";

/** Fire and forget: the alert check's answer and failure are nobody's business here. */
const checkAlerts = () => void cash_bridge_check_alerts().catch(() => undefined);

export default function CashBridgeTab() {
  const [selectedId, setSelectedId] = createSignal<number | null>(null);
  const [refreshCount, setRefreshCount] = createSignal(0);
  const [base, setBase] = createSignal<ForecastResult | null>(null);
  const [loadError, setLoadError] = createSignal<string | null>(null);
  const [scenarios, setScenarios] = createSignal<CashBridgeScenarioRow[]>([]);
  const [recurring, setRecurring] = createSignal<CashBridgeRecurringRow[]>([]);
  const [inputs, setInputs] = createSignal<ScenarioInputs | null>(null);
  const [busy, setBusy] = createSignal(false);
  const [help, setHelp] = createSignal(false);
  const [stressOpen, setStressOpen] = createSignal(false);
  const [stressPct, setStressPct] = createSignal(0);
  const [stressed, setStressed] = createSignal<ForecastResult | null>(null);
  const [compareOpen, setCompareOpen] = createSignal(false);
  const [dialog, setDialog] = createSignal<{ mode: "create" | "rename"; name: string } | null>(null);
  const [confirmDelete, setConfirmDelete] = createSignal(false);
  const [toastShown, setToastShown] = createSignal<{ kind: "ok" | "err"; text: string } | null>(null);

  let toastTimer: ReturnType<typeof setTimeout> | undefined;
  const toast = (kind: "ok" | "err", text: string) => {
    clearTimeout(toastTimer);
    setToastShown({ kind, text });
    toastTimer = setTimeout(() => setToastShown(null), kind === "ok" ? 3000 : 6000);
  };
  onCleanup(() => clearTimeout(toastTimer));

  const baseLoad = latestOnly();
  const listLoad = latestOnly();
  const recurringLoad = latestOnly();
  const stressLoad = latestOnly();
  const showError = (failure: unknown) => toast("err", errorText(failure));

  createEffect(
    on([selectedId, refreshCount], ([id]) =>
      baseLoad(
        () => compute_cash_bridge<ForecastResult>(id, null),
        (result) => {
          setBase(result);
          setLoadError(null);
        },
        (failure) => (base() ? showError(failure) : setLoadError(errorText(failure))),
      ),
    ),
  );
  const loadRecurring = () => recurringLoad(() => cash_bridge_list_recurring<CashBridgeRecurringRow[]>(), setRecurring, showError);
  createEffect(
    on(refreshCount, () => {
      void listLoad(() => cash_bridge_list_scenarios<CashBridgeScenarioRow[]>(), setScenarios, showError);
      void loadRecurring();
    }),
  );
  createEffect(
    on([selectedId, stressPct, refreshCount], ([id, pct]) => {
      setStressed(null);
      if (pct > 0) void stressLoad(() => compute_cash_bridge<ForecastResult>(id, pct), setStressed, showError);
    }),
  );
  // Whenever the base result or the list arrives, the inputs are what was saved.
  createEffect(
    on([base, scenarios], ([result, rows]) => {
      if (result) setInputs(loadInputs(result, rowOf(result, rows)));
    }),
  );

  const refresh = () => setRefreshCount((n) => n + 1);
  /** Selects a scenario and reloads everything once. */
  const selectAndRefresh = (id: number | null) =>
    batch(() => {
      setSelectedId(id);
      refresh();
    });
  const runBusy = async (action: () => Promise<void>, failText = "") => {
    setBusy(true);
    try {
      await action();
    } catch (failure) {
      toast("err", failText + errorText(failure));
    } finally {
      setBusy(false);
    }
  };

  const save = (okText: string, override: { id?: number; name?: string } = {}) => {
    const result = base();
    const current = inputs();
    if (!result || !current) return Promise.resolve();
    return runBusy(async () => {
      const id = await cash_bridge_save_scenario(buildScenarioRow(result, rowOf(result, scenarios()), current, override));
      selectAndRefresh(id);
      toast("ok", okText);
      checkAlerts();
    });
  };

  const rollForward = () =>
    runBusy(async () => {
      const rolled = await cash_bridge_roll_forward<{ id: number; anchor_date: string }>(base()!.scenario_id);
      selectAndRefresh(rolled.id);
      checkAlerts();
      toast("ok", `Прогноз сдвинут на ${dottedDate(rolled.anchor_date)} (Пн)`);
    });

  const remove = () =>
    runBusy(async () => {
      setConfirmDelete(false);
      await cash_bridge_delete_scenario(base()!.scenario_id);
      selectAndRefresh(null);
      toast("ok", "Сценарий удалён");
    });

  const workspace = (result: () => ForecastResult, current: () => ScenarioInputs): Workspace => ({
    base: result,
    shown: () => (stressPct() > 0 && stressed() ? stressed()! : result()),
    inputs: current,
    patch: (fields) => setInputs((old) => (old ? { ...old, ...fields } : old)),
    selectedId,
    recurring,
    busy,
    help,
    toast,
    runBusy,
    refresh,
  });

  return (
    <Show when={base() && inputs()} fallback={<p>{loadError() ? withErrorPrefix("Ошибка: ", loadError() ?? "") : "Загрузка кассового моста…"}</p>}>
      {(_) => {
        const ws = workspace(() => base()!, () => inputs()!);
        const result = ws.base;
        const row = () => rowOf(result(), scenarios());
        const isDraft = () => result().scenario_id === 0;
        const stale = () => isStale(result().anchor_date);
        return (
          <div class={styles.tab}>
            <header class={styles.header}>
              <div>
                <h2 class={styles.title}>
                  💰 Кассовый мост <HelpHint key="page" shown={help()} />
                </h2>
                <div class={styles.muted}>
                  Прогноз остатка денег по неделям вперёд · сценарий «{result().scenario_name}» · старт {dottedDate(result().anchor_date)} (Пн) ·
                  горизонт {result().horizon_weeks} нед.
                </div>
                <div class={styles.chips}>
                  <Show
                    when={result().data_freshness.last_wb_sync}
                    fallback={<span class={styles.chipWarn}>⚠ ВБ: нет данных</span>}
                  >
                    <span class={styles.chipOk}>✓ ВБ: данные на {dottedDate(result().data_freshness.last_wb_sync)}</span>
                  </Show>
                  <Show
                    when={!result().data_freshness.dds_empty}
                    fallback={<span class={styles.chipWarn}>⚠ Банк: выписки не импортированы — старт-остаток вручную</span>}
                  >
                    <span class={styles.chipOk}>✓ Банк: импорт {dottedDate(result().data_freshness.last_bank_import)}</span>
                  </Show>
                  <span class={stale() ? styles.chipWarn : styles.chipOk} data-testid="roll-chip">
                    {row()?.last_rolled_at ? `↻ катился ${dottedDate(row()!.last_rolled_at)}` : "↻ ещё не катился"}
                  </span>
                  <Show when={stale() && !isDraft()}>
                    <button
                      type="button"
                      class={controls.button}
                      title="Сдвинуть старт прогноза на текущий понедельник (свежий старт-остаток подтянется)"
                      disabled={busy()}
                      onClick={rollForward}
                    >
                      🔄 Прокрутить к {dottedDate(currentMonday())}
                    </button>
                  </Show>
                </div>
              </div>
              <div class={styles.actions}>
                <label title="Подсказки: наведи на «?» у любой секции">
                  <input type="checkbox" checked={help()} onChange={(event) => setHelp(event.currentTarget.checked)} /> Подсказки
                </label>
                <select
                  aria-label="Сценарий"
                  value={String(result().scenario_id)}
                  onChange={(event) => setSelectedId(Number(event.currentTarget.value))}
                >
                  <Show when={scenarios().length === 0 && isDraft()}>
                    <option value="0">Базовый (черновик)</option>
                  </Show>
                  <For each={scenarios()}>
                    {(scenario) => (
                      <option value={String(scenario.id)} selected={scenario.id === result().scenario_id}>
                        {scenario.name}
                      </option>
                    )}
                  </For>
                </select>
                <button
                  type="button"
                  class={controls.button}
                  title="Новый сценарий (копия текущего)"
                  disabled={busy()}
                  onClick={() => setDialog({ mode: "create", name: `Сценарий ${scenarios().length + 1}` })}
                >
                  ＋
                </button>
                <button
                  type="button"
                  class={controls.button}
                  title={isDraft() ? "Сначала сохрани сценарий" : "Переименовать сценарий"}
                  disabled={busy() || isDraft()}
                  onClick={() => setDialog({ mode: "rename", name: result().scenario_name })}
                >
                  ✏️
                </button>
                <button
                  type="button"
                  class={controls.button}
                  title={isDraft() ? "Черновик нельзя удалить" : "Удалить сценарий"}
                  disabled={busy() || isDraft()}
                  onClick={() => setConfirmDelete(true)}
                >
                  🗑
                </button>
                <HelpHint key="scenario" shown={help()} />
                <button
                  type="button"
                  class={stressOpen() || stressPct() > 0 ? controls.primaryButton : controls.button}
                  title="Стресс-тест: просадка продаж бьёт только допущение выплат ВБ"
                  onClick={() => setStressOpen((open) => !open)}
                >
                  🧪 Стресс-тест
                </button>
                <button
                  type="button"
                  class={compareOpen() ? controls.primaryButton : controls.button}
                  title="Сравнить два сценария бок о бок (минимум, разрыв, статус)"
                  onClick={() => setCompareOpen((open) => !open)}
                >
                  ⚖️ Сравнить
                </button>
                <button type="button" class={controls.primaryButton} disabled={busy()} onClick={() => save("Пересчитано ✓")}>
                  🔄 Пересчитать
                </button>
                <button type="button" class={controls.button} disabled={busy()} onClick={() => save("Сценарий сохранён ✓")}>
                  📸 Сохранить
                </button>
              </div>
            </header>

            <StressPanel
              open={stressOpen()}
              pct={stressPct()}
              setPct={setStressPct}
              base={result()}
              stressed={stressPct() > 0 ? stressed() : null}
              help={help()}
            />
            <ForecastView ws={ws} />
            <Show when={compareOpen()}>
              <Comparison base={result()} scenarios={scenarios()} refreshCount={refreshCount()} onError={showError} />
            </Show>
            <WeekBreakdown ws={ws} />

            <div class={styles.muted}>🎯 Кассовый мост — личная цель · кредит · досрочный вывод</div>
            <div class={styles.pairCards}>
              <LoanCard ws={ws} />
              <GoalCard ws={ws} />
            </div>
            <div class={styles.muted}>Исходные данные и допущения</div>
            <div class={styles.pairCards}>
              <Payouts ws={ws} />
              <div class={styles.card}>
                <h3>
                  Оттоки <HelpHint key="outflows" shown={help()} />
                </h3>
                <Recurring ws={ws} reloadRecurring={loadRecurring} />
                <OneOffs ws={ws} />
              </div>
            </div>

            <Show when={dialog()}>
              {(open) => (
                <NameDialog
                  mode={open().mode}
                  initial={open().name}
                  onCancel={() => setDialog(null)}
                  onConfirm={(name) => {
                    const mode = open().mode;
                    setDialog(null);
                    void (mode === "create"
                      ? save(`Создан сценарий «${name}»`, { id: 0, name })
                      : save("Переименовано ✓", { id: result().scenario_id, name }));
                  }}
                />
              )}
            </Show>
            <Show when={confirmDelete()}>
              <DeleteDialog name={result().scenario_name} onCancel={() => setConfirmDelete(false)} onConfirm={remove} />
            </Show>
            <Show when={toastShown()}>
              {(shown) => (
                <div class={`${styles.toast} ${styles[`toast${shown().kind}`]}`} role="status" data-testid="toast">
                  {shown().text}
                </div>
              )}
            </Show>
          </div>
        );
      }}
    </Show>
  );
}
