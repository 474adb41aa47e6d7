// The start card: opening balance, buffer, reserve (with its suggestion), sales assumption, horizon,
// start week, and the weekly payout schedule with its two fills.
import { createSignal, For, Show } from "solid-js";
import {
  cash_bridge_suggest_reserve,
  get_account_balance,
  suggest_wb_payouts,
  suggest_wb_payouts_from_dds,
} from "../../../../api/commands";
import controls from "../../../../shared/controls.module.css";
import { peakHint } from "../forecast/peakHint";
import HelpHint from "../HelpHint";
import { moneyKopecks } from "../moneyInput";
import { MAX_HORIZON, typedHorizon } from "../scenarioRow";
import type { PayoutRow, PayoutSource } from "../types";
import type { Workspace } from "../workspace";
import { Field, MoneyField } from "./fields";
import styles from "../cashbridge.module.css";

const SOURCE_BADGE: Record<PayoutSource, string> = { accrued: "факт", assumption: "допущ.", manual: "вручную" };

const APPLY = " — нажмите «Пересчитать», чтобы применить";

export default function Payouts(props: { ws: Workspace }) {
  const ws = props.ws;
  const inputs = () => ws.inputs();
  const [basis, setBasis] = createSignal("");
  const ddsEmpty = () => ws.base().data_freshness.dds_empty;

  const fromDds = () =>
    ws.runBusy(async () => {
      const rows = await suggest_wb_payouts_from_dds<PayoutRow[]>(ws.selectedId());
      ws.patch({ payouts: rows });
      ws.toast("ok", `Выплаты ВБ взяты из ДДС${APPLY}`);
    }, "Не удалось прочитать доходы ДДС: ");
  const fromBalance = () =>
    ws.runBusy(async () => {
      const balance = await get_account_balance<{ current: number | null; for_withdraw: number | null }>();
      if (balance.current === null) throw new Error("маркетплейс не сообщил баланс");
      if (balance.for_withdraw === null) throw new Error("маркетплейс не сообщил сумму к выводу");
      const rows = await suggest_wb_payouts<PayoutRow[]>(balance.current, balance.for_withdraw, ws.selectedId());
      ws.patch({ payouts: rows });
      ws.toast("ok", `Выплаты ВБ подтянуты из баланса${APPLY}`);
    }, "Не удалось получить баланс ВБ: ");
  const suggestReserve = () =>
    ws.runBusy(async () => {
      const answer = await cash_bridge_suggest_reserve<{ reserve_kopecks: number; months_analyzed: number; basis: string }>();
      setBasis(answer.basis);
      if (answer.reserve_kopecks > 0) {
        ws.patch({ reserve: answer.reserve_kopecks });
        ws.toast("ok", `Резерв подобран: ${moneyKopecks(answer.reserve_kopecks)}${APPLY}`);
      } else if (answer.months_analyzed < 3) ws.toast("ok", "Мало истории расходов для калибровки — задайте резерв вручную");
      else ws.toast("ok", "Расходы стабильны — большой резерв не требуется");
    }, "Не удалось подобрать резерв: ");

  const setPayout = (index: number, amount_kopecks: number) =>
    ws.patch({ payouts: inputs().payouts.map((row, i) => (i === index ? { ...row, amount_kopecks, source: "manual" as const } : row)) });
  const labelOf = (week: number) => ws.base().weeks.find((w) => w.week_index === week)?.week_label ?? "";

  return (
    <div class={styles.card}>
      <h3>
        Старт, буфер, резерв, горизонт <HelpHint key="startbuf" shown={ws.help()} />
      </h3>
      <Field label="Старт-остаток на счетах" note={ddsEmpty() ? "выписки не импортированы → ввод вручную" : "доступно: из ДДС или вручную"}>
        <div class={styles.row}>
          <button
            type="button"
            class={inputs().openingMode === "manual" ? controls.primaryButton : controls.button}
            onClick={() => ws.patch({ openingMode: "manual" })}
          >
            вручную
          </button>
          <button
            type="button"
            class={inputs().openingMode === "dds" ? controls.primaryButton : controls.button}
            disabled={ddsEmpty()}
            title={ddsEmpty() ? "ДДС пуст — импортируйте выписку" : undefined}
            onClick={() => ws.patch({ openingMode: "dds" })}
          >
            из ДДС
          </button>
          <MoneyField
            label="Старт-остаток"
            value={inputs().openingBalance}
            disabled={inputs().openingMode !== "manual"}
            onCommit={(openingBalance) => ws.patch({ openingBalance })}
          />
        </div>
      </Field>
      <Field label="Операционный буфер" note="жёсткое дно · 🔴 ниже него">
        <MoneyField label="Операционный буфер" value={inputs().buffer} onCommit={(buffer) => ws.patch({ buffer })} />
      </Field>
      <Field label="Сезонный резерв" note="подушка поверх буфера · 🟡 если съеден">
        <div class={styles.row}>
          <MoneyField label="Сезонный резерв" value={inputs().reserve} onCommit={(reserve) => ws.patch({ reserve })} />
          <button
            type="button"
            class={controls.button}
            title="Подобрать резерв из разброса твоих расходов в ДДС (тяжёлый месяц минус обычный)"
            disabled={ws.busy()}
            onClick={suggestReserve}
          >
            Подсказать
          </button>
        </div>
      </Field>
      <Field label="Допущение продаж ВБ / нед" note="для недель за пределами графика выплат">
        <MoneyField label="Допущение продаж ВБ / нед" value={inputs().salesAssumption} onCommit={(salesAssumption) => ws.patch({ salesAssumption })} />
      </Field>
      <Field label="Горизонт прогноза" note="число недель вперёд (1–26)">
        <input
          class={controls.input}
          type="number"
          min="1"
          max={MAX_HORIZON}
          aria-label="Горизонт прогноза"
          value={inputs().horizon}
          onChange={(event) => ws.patch({ horizon: String(typedHorizon(event.currentTarget.value)) })}
        />
      </Field>
      <Field label="Старт-неделя" note="понедельник, с которого считаем">
        <input
          class={controls.input}
          type="date"
          aria-label="Старт-неделя"
          value={inputs().startWeek}
          onChange={(event) => ws.patch({ startWeek: event.currentTarget.value })}
        />
      </Field>
      <Show when={basis()}>
        <p class={styles.muted}>{basis()}</p>
      </Show>
      <Show when={peakHint(ws.shown())}>{(hint) => <p class={styles.muted}>{hint()}</p>}</Show>

      <h4>
        Выплаты ВБ по неделям <HelpHint key="payouts" shown={ws.help()} />
      </h4>
      <div class={styles.row}>
        <button
          type="button"
          class={controls.button}
          title="Заполнить из реальных/ожидаемых поступлений ВБ в ДДС (по неделям)"
          disabled={ws.busy()}
          onClick={fromDds}
        >
          ⬇ Из ДДС
        </button>
        <button type="button" class={controls.button} title="Заполнить из баланса ВБ (к выводу + накопленное)" disabled={ws.busy()} onClick={fromBalance}>
          ⬇ Из баланса ВБ
        </button>
      </div>
      <table data-testid="payouts">
        <thead>
          <tr>
            <th>Неделя</th>
            <th>Сумма ₽</th>
            <th>Источник</th>
          </tr>
        </thead>
        <tbody>
          <For each={inputs().payouts}>
            {(row, i) => (
              <tr>
                <td>
                  Н{row.week_index} · {labelOf(row.week_index)}
                </td>
                <td>
                  <MoneyField label={`Выплата Н${row.week_index}`} value={row.amount_kopecks} onCommit={(kopecks) => setPayout(i(), kopecks)} />
                </td>
                <td>{SOURCE_BADGE[row.source] ?? row.source}</td>
              </tr>
            )}
          </For>
        </tbody>
      </table>
    </div>
  );
}
