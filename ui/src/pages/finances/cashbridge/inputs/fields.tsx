// The input controls of the cash bridge: each takes its value when the field is committed.
import { For, type JSX } from "solid-js";
import controls from "../../../../shared/controls.module.css";
import { parseBps, parseRoubles, percentOfBps, plainKopecks } from "../moneyInput";
import type { WeekAmount } from "../scenarioRow";
import type { ForecastResult } from "../types";
import styles from "../cashbridge.module.css";

export function MoneyField(props: { label: string; value: number; onCommit: (kopecks: number) => void; disabled?: boolean }) {
  return (
    <input
      class={controls.input}
      aria-label={props.label}
      inputMode="decimal"
      value={plainKopecks(props.value)}
      disabled={props.disabled}
      onChange={(event) => props.onCommit(parseRoubles(event.currentTarget.value))}
    />
  );
}

export function PercentField(props: { label: string; bps: number; onCommit: (bps: number) => void }) {
  return (
    <input
      class={controls.input}
      type="number"
      min="0"
      step="0.1"
      aria-label={props.label}
      value={percentOfBps(props.bps)}
      onChange={(event) => props.onCommit(parseBps(event.currentTarget.value))}
    />
  );
}

export function WeekSelect(props: { result: ForecastResult; value: number; onCommit: (week: number) => void }) {
  return (
    <select aria-label="Неделя" value={String(props.value)} onChange={(event) => props.onCommit(Number(event.currentTarget.value))}>
      <For each={props.result.weeks}>
        {(week) => (
          <option value={String(week.week_index)} selected={week.week_index === props.value}>
            Н{week.week_index}
          </option>
        )}
      </For>
    </select>
  );
}

export function Field(props: { label: string; note?: string; children: JSX.Element }) {
  return (
    <div class={styles.field}>
      <span>
        {props.label} <span class={styles.muted}>{props.note}</span>
      </span>
      {props.children}
    </div>
  );
}

/** Rows of week and amount (extra repayments, withdrawals), each with a remove button. */
export function WeekAmountRows(props: {
  result: ForecastResult;
  rows: WeekAmount[];
  onChange: (rows: WeekAmount[]) => void;
  label: string;
  extra?: (row: WeekAmount) => JSX.Element;
}) {
  const update = (key: number, fields: Partial<WeekAmount>) =>
    props.onChange(props.rows.map((row) => (row.key === key ? { ...row, ...fields } : row)));
  return (
    <For each={props.rows}>
      {(row) => (
        <div class={styles.row} data-testid={`${props.label}-row`}>
          <WeekSelect result={props.result} value={row.week_index} onCommit={(week_index) => update(row.key, { week_index })} />
          <MoneyField label={props.label} value={row.amount_kopecks} onCommit={(amount_kopecks) => update(row.key, { amount_kopecks })} />
          {props.extra?.(row)}
          <button type="button" class={controls.button} title="Удалить" onClick={() => props.onChange(props.rows.filter((r) => r.key !== row.key))}>
            ✕
          </button>
        </div>
      )}
    </For>
  );
}
