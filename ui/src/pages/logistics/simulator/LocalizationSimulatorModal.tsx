// The "What if" simulator: up to five rows «N шт SKU X на склад Y», the native projection of the
// indexes and the monthly saving, and the rows as a supply template in Downloads.
import { createResource, createSignal, For, Index, Show } from "solid-js";
import { list_wb_warehouses, simulate_localization } from "../../../api/commands";
import controls from "../../../shared/controls.module.css";
import { Dialog } from "../Dialog";
import { formatIndex } from "../format";
import styles from "../logistics.module.css";
import type { PerSkuRow, Warehouse } from "../types";
import {
  indexChange,
  isValidRow,
  MAX_QUANTITY,
  MAX_ROWS,
  newRow,
  quantityOf,
  readiness,
  savingsBadge,
  type SimulationInput,
  type SimulationResult,
} from "./simulator";
import { openSavedFile, saveSupplyTemplate } from "./template";

export interface LocalizationSimulatorModalProps {
  skus: PerSkuRow[];
  onClose: () => void;
}

const TONE = { good: styles.good, bad: styles.bad, neutral: styles.muted };

export default function LocalizationSimulatorModal(props: LocalizationSimulatorModalProps) {
  const [rows, setRows] = createSignal<SimulationInput[]>([newRow()]);
  const [result, setResult] = createSignal<SimulationResult | null>(null);
  const [running, setRunning] = createSignal(false);
  const [error, setError] = createSignal<string | null>(null);
  const [exportMessage, setExportMessage] = createSignal<string | null>(null);
  const [savedPath, setSavedPath] = createSignal<string | null>(null);
  const skuChoices = () => [...props.skus].sort((a, b) => b.orders - a.orders);
  const [warehouses] = createResource(async () => {
    try {
      return await list_wb_warehouses<Warehouse[]>();
    } catch (failure) {
      setError(`Не удалось загрузить справочник складов: ${String(failure)}`);
      return [] as Warehouse[];
    }
  });
  const valid = () => rows().filter(isValidRow);

  const edit = (next: SimulationInput[]) => {
    setRows(next);
    setResult(null);
  };
  const editRow = (index: number, change: Partial<SimulationInput>) =>
    edit(rows().map((row, at) => (at === index ? { ...row, ...change } : row)));

  const run = async () => {
    setError(null);
    setExportMessage(null);
    setSavedPath(null);
    if (valid().length === 0) {
      setError("Заполни хотя бы одну симуляцию (SKU + склад + количество).");
      return;
    }
    setRunning(true);
    try {
      setResult(await simulate_localization<SimulationResult>(valid().map((row) => ({ ...row }))));
    } catch (failure) {
      setResult(null);
      setError(`Ошибка симуляции: ${String(failure)}`);
    } finally {
      setRunning(false);
    }
  };

  const exportTemplate = async () => {
    setExportMessage(null);
    if (valid().length === 0) return;
    try {
      const path = await saveSupplyTemplate(rows(), props.skus);
      setSavedPath(path);
      setExportMessage(`✓ Шаблон сохранён: ${path}`);
    } catch (failure) {
      setExportMessage(`Ошибка экспорта: ${String(failure)}`);
    }
  };
  const openSaved = async () => {
    try {
      await openSavedFile(savedPath()!);
    } catch (failure) {
      setExportMessage(`Ошибка открытия: ${String(failure)}`);
    }
  };

  return (
    <Dialog title="🧮 Симулятор «What if»" footerClose closeTitle="Закрыть" onClose={props.onClose}>
      <p class={styles.muted}>
        Модель «что будет с ИЛ если я отгружу N шт SKU X на склад Y». Прогноз исходит из исторического распределения покупателей за последние
        13 недель.
      </p>
      <table class={styles.table} data-testid="simulation-rows">
        <thead>
          <tr>
            <th>SKU</th>
            <th>Склад назначения</th>
            <th>Количество</th>
            <th />
          </tr>
        </thead>
        <tbody>
          <Index each={rows()}>
            {(row, index) => (
              <tr>
                <td>
                  <select
                    class={controls.input}
                    aria-label="SKU"
                    value={String(row().nm_id)}
                    onChange={(event) => editRow(index, { nm_id: Number(event.currentTarget.value) || 0 })}
                  >
                    <option value="0">— SKU —</option>
                    <For each={skuChoices()}>
                      {(sku) => (
                        <option value={String(sku.nm_id)}>
                          {sku.nm_id} · {sku.product_name || "—"} ({sku.orders} зак.)
                        </option>
                      )}
                    </For>
                  </select>
                </td>
                <td>
                  <select
                    class={controls.input}
                    aria-label="Склад назначения"
                    value={row().destination_office_name}
                    onChange={(event) => editRow(index, { destination_office_name: event.currentTarget.value })}
                  >
                    <option value="">— склад —</option>
                    <For each={warehouses() ?? []}>
                      {(warehouse) => (
                        <option value={warehouse.office_name}>
                          {warehouse.office_name} ({warehouse.federal_district})
                        </option>
                      )}
                    </For>
                  </select>
                </td>
                <td>
                  <input
                    class={controls.input}
                    type="number"
                    aria-label="Количество"
                    min={1}
                    max={MAX_QUANTITY}
                    value={row().additional_orders}
                    onInput={(event) => editRow(index, { additional_orders: quantityOf(event.currentTarget.value) })}
                  />
                </td>
                <td>
                  <Show when={rows().length > 1} fallback={<span />}>
                    <button
                      type="button"
                      class={controls.button}
                      aria-label="Удалить строку"
                      title="Удалить"
                      onClick={() => edit(rows().filter((_, at) => at !== index))}
                    >
                      ×
                    </button>
                  </Show>
                </td>
              </tr>
            )}
          </Index>
        </tbody>
      </table>
      <Show when={rows().length < MAX_ROWS}>
        <button type="button" class={styles.link} onClick={() => edit([...rows(), newRow()])}>
          + Добавить ещё
        </button>
      </Show>
      <div class={styles.row}>
        <button type="button" class={controls.primaryButton} disabled={running() || valid().length === 0} onClick={() => void run()}>
          {running() ? "Расчёт…" : "🧮 Симулировать"}
        </button>
        <span class={styles.muted}>{readiness(valid().length)}</span>
      </div>
      <Show when={error()}>
        <div class={controls.errorBox} role="alert">
          {error()}
        </div>
      </Show>
      <Show when={result()}>
        {(outcome) => (
          <SimulationResultPanel
            result={outcome()}
            canExport={valid().length > 0}
            savedPath={savedPath()}
            exportMessage={exportMessage()}
            onExport={() => void exportTemplate()}
            onOpenSaved={() => void openSaved()}
          />
        )}
      </Show>
    </Dialog>
  );
}

interface ResultPanelProps {
  result: SimulationResult;
  canExport: boolean;
  savedPath: string | null;
  exportMessage: string | null;
  onExport: () => void;
  onOpenSaved: () => void;
}

function SimulationResultPanel(props: ResultPanelProps) {
  const change = () => indexChange(props.result.baseline_il, props.result.projected_il);
  const projectedTone = () =>
    props.result.projected_il < props.result.baseline_il ? styles.good : props.result.projected_il > props.result.baseline_il ? styles.bad : "";
  const badge = () => savingsBadge(props.result.savings_per_month_rub);
  return (
    <div class={styles.help} data-testid="simulation-result">
      <div class={styles.row}>
        <div>
          <div class={styles.muted}>Сейчас</div>
          <div class={styles.kpiValue}>{formatIndex(props.result.baseline_il)}</div>
          <div>ИЛ</div>
          <div>ИРП {formatIndex(props.result.baseline_irp_pct)}</div>
        </div>
        <div>→</div>
        <div>
          <div class={styles.muted}>После симуляции</div>
          <div class={`${styles.kpiValue} ${projectedTone()}`}>{formatIndex(props.result.projected_il)}</div>
          <div>
            ИЛ{" "}
            <Show when={change()}>
              {(moved) => (
                <span class={moved().arrow === "▼" ? styles.good : styles.bad}>
                  ({moved().arrow} {moved().amount})
                </span>
              )}
            </Show>
          </div>
          <div>ИРП {formatIndex(props.result.projected_irp_pct)}</div>
        </div>
        <span class={`${styles.badge} ${TONE[badge().tone]}`} data-testid="savings">
          {badge().text}
        </span>
      </div>
      <Show when={props.result.assumptions.length > 0}>
        <div>Допущения / пометки:</div>
        <For each={props.result.assumptions}>{(text) => <div class={styles.muted}>· {text}</div>}</For>
      </Show>
      <div class={styles.row}>
        <button type="button" class={controls.button} disabled={!props.canExport} onClick={() => props.onExport()}>
          📋 Создать XLSX поставки
        </button>
        <Show when={props.savedPath}>
          <button type="button" class={controls.button} onClick={() => props.onOpenSaved()}>
            📂 Открыть
          </button>
        </Show>
      </div>
      <Show when={props.exportMessage}>
        <p>{props.exportMessage}</p>
      </Show>
    </div>
  );
}
