// The stress test: a drop of future sales from 0 to 50 %, and the banner comparing it with the base.
import { Show } from "solid-js";
import controls from "../../../shared/controls.module.css";
import HelpHint from "./HelpHint";
import { moneyKopecks } from "./moneyInput";
import type { ForecastResult } from "./types";
import styles from "./cashbridge.module.css";

export interface StressPanelProps {
  open: boolean;
  pct: number;
  setPct: (pct: number) => void;
  base: ForecastResult;
  stressed: ForecastResult | null;
  help: boolean;
}

const breachOf = (result: ForecastResult) => (result.first_below_buffer_week != null ? `нед. ${result.first_below_buffer_week}` : "нет");

export default function StressPanel(props: StressPanelProps) {
  const hasAssumption = () => props.base.wb_payouts.some((row) => row.source === "assumption" && row.amount_kopecks !== 0);
  return (
    <>
      <Show when={props.open}>
        <div class={styles.card}>
          <h3>
            🧪 Стресс-тест: просадка продаж <HelpHint key="stress" shown={props.help} />
          </h3>
          <div class={styles.row}>
            <input
              type="range"
              aria-label="Просадка продаж"
              min="0"
              max="50"
              step="5"
              value={props.pct}
              onInput={(event) => props.setPct(Number(event.currentTarget.value))}
            />
            <b>−{props.pct}%</b>
            <button type="button" class={controls.button} disabled={props.pct === 0} onClick={() => props.setPct(0)}>
              Сбросить
            </button>
          </div>
          <Show when={!hasAssumption()}>
            <div class={styles.warn}>
              ⚠ в сценарии нет «допущения» по будущим продажам — стрессу не на что влиять. Задай «Допущение продаж ВБ/нед» ниже или
              нажми «⬇ Подтянуть выплаты ВБ».
            </div>
          </Show>
        </div>
      </Show>
      <Show when={props.stressed}>
        {(stressed) => (
          <div class={styles.bannerWarn} data-testid="stress-banner">
            🧪 <b>Стресс-тест: продажи −{props.pct}%</b>
            <div>
              Минимум за горизонт: {moneyKopecks(props.base.min_closing_kopecks)} → {moneyKopecks(stressed().min_closing_kopecks)} · разрыв:{" "}
              {breachOf(props.base)} → {breachOf(stressed())}
            </div>
            <div class={styles.muted}>Графики и KPI ниже — стресс-сценарий; сам сценарий не изменён, слайдер в 0 — возврат.</div>
          </div>
        )}
      </Show>
    </>
  );
}
