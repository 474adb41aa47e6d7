// The loan tracker: the debt, its weekly rate and payment, extra repayments, and the debt by week.
import { For, Show } from "solid-js";
import controls from "../../../../shared/controls.module.css";
import HelpHint from "../HelpHint";
import { moneyKopecks, shortKopecks } from "../moneyInput";
import { newKey } from "../scenarioRow";
import type { Workspace } from "../workspace";
import { Field, MoneyField, PercentField, WeekAmountRows } from "./fields";
import styles from "../cashbridge.module.css";

export default function LoanCard(props: { ws: Workspace }) {
  const inputs = () => props.ws.inputs();
  const loan = () => props.ws.shown().loan;
  const extraIn = (week: number) =>
    inputs().extraPayments.filter((row) => row.week_index === week).reduce((sum, row) => sum + row.amount_kopecks, 0);
  const most = () => Math.max(1, ...(loan()?.weeks ?? []).flatMap((w) => [w.opening_debt, w.closing_debt]));
  return (
    <div class={styles.card}>
      <h3>
        📉 Трекер кредита <HelpHint key="loan" shown={props.ws.help()} />
      </h3>
      <Field label="Остаток долга на старт" note="0 — кредита нет">
        <MoneyField label="Остаток долга на старт" value={inputs().loanDebt} onCommit={(loanDebt) => props.ws.patch({ loanDebt })} />
      </Field>
      <Field label="Ставка, %/нед" note="1% ≈ 52%/год">
        <PercentField label="Ставка, %/нед" bps={inputs().loanRateBps} onCommit={(loanRateBps) => props.ws.patch({ loanRateBps })} />
      </Field>
      <Field label="Регулярный платёж / нед" note="удерживается ВБ · НЕ отток моста">
        <MoneyField label="Регулярный платёж / нед" value={inputs().loanPayment} onCommit={(loanPayment) => props.ws.patch({ loanPayment })} />
      </Field>
      <Field label="Досрочное гашение (отток кэша моста)">
        <WeekAmountRows
          result={props.ws.base()}
          rows={inputs().extraPayments}
          label="Досрочное гашение"
          onChange={(extraPayments) => props.ws.patch({ extraPayments })}
        />
        <button
          type="button"
          class={controls.button}
          onClick={() =>
            props.ws.patch({ extraPayments: [...inputs().extraPayments, { key: newKey(), week_index: inputs().selectedWeek, amount_kopecks: 0 }] })
          }
        >
          + Досрочное гашение
        </button>
      </Field>
      <Show when={loan()} fallback={<p class={styles.muted}>Задай старт-долг и нажми «Пересчитать» — появится график погашения.</p>}>
        {(shown) => (
          <>
            <div class={styles.loanBars} data-testid="loan-chart">
              <For each={shown().weeks}>
                {(week) => (
                  <div class={styles.loanCol}>
                    <Show
                      when={week.closing_debt !== 0}
                      fallback={
                        <>
                          <span>✅</span>
                          <div class={styles.loanPaid} />
                        </>
                      }
                    >
                      <span>{shortKopecks(week.closing_debt)}</span>
                      <div class={styles.loanBar} style={{ height: `${Math.max((week.closing_debt / most()) * 100, 2)}%` }} />
                    </Show>
                    <span>Н{week.week_index}</span>
                    <Show when={extraIn(week.week_index) > 0}>
                      <span>−{shortKopecks(extraIn(week.week_index))}</span>
                    </Show>
                  </div>
                )}
              </For>
            </div>
            <Show
              when={shown().payoff_week != null}
              fallback={
                <p class={styles.warn}>
                  ⏳ За горизонт не закрыт · остаток ≈ {moneyKopecks(shown().weeks[shown().weeks.length - 1]?.closing_debt ?? 0)} · проценты ≈{" "}
                  {moneyKopecks(shown().total_interest)}
                </p>
              }
            >
              <p class={styles.ok}>
                ✅ Кредит закрывается на неделе {shown().payoff_week} · проценты за горизонт ≈ {moneyKopecks(shown().total_interest)}
              </p>
            </Show>
          </>
        )}
      </Show>
    </div>
  );
}
