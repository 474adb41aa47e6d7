// Counterparties with the largest flows: expenses to the left of the centre, income to the right,
// on one scale for all rows, and each row's net flow.
import { For, Show } from "solid-js";
import { exactAmount, signedCompact, compactAmount } from "../shared/money";
import { barScale, barWidth } from "./counterpartyBars";
import type { CounterpartyFlow } from "./types";
import shared from "../shared/finance.module.css";
import styles from "./overview.module.css";

export default function CounterpartyFlowBars(props: { rows: CounterpartyFlow[] }) {
  const scale = () => barScale(props.rows);
  const totalIncome = () => props.rows.reduce((sum, row) => sum + row.income, 0);
  const totalExpense = () => props.rows.reduce((sum, row) => sum + row.expense, 0);
  return (
    <Show when={props.rows.length > 0} fallback={<div class={shared.empty}>Нет операций с контрагентами за период</div>}>
      <div class={styles.flowSummary}>
        <span>
          Поступления <b class={shared.income}>{compactAmount(totalIncome(), "counterparty")}</b>
        </span>
        <span>
          Списания <b class={shared.expense}>{compactAmount(totalExpense(), "counterparty")}</b>
        </span>
        <span>
          Чистый поток <b>{signedCompact(totalIncome() - totalExpense(), "counterparty")}</b>
        </span>
      </div>
      <div class={styles.flowLegend}>
        <span class={shared.income}>Поступления</span> · приход <span class={shared.expense}>Списания</span> · расход
      </div>
      <div class={styles.flowAxis}>
        <span>← РАСХОД</span>
        <span>0</span>
        <span>ПРИХОД →</span>
      </div>
      <For each={props.rows}>
        {(row) => {
          const net = row.income - row.expense;
          return (
            <div class={styles.flowRow} data-testid="counterparty-row">
              <span class={styles.flowName} title={row.name}>
                {row.name}
              </span>
              <div class={styles.flowHalfLeft}>
                <Show when={row.expense > 0}>
                  <span class={shared.expense}>{compactAmount(row.expense, "counterparty")}</span>
                  <span
                    class={styles.barExpense}
                    data-testid="expense-bar"
                    title={`Списания: ${exactAmount(row.expense)} ₽`}
                    style={{ width: `${barWidth(row.expense, scale())}%` }}
                  />
                </Show>
              </div>
              <div class={styles.flowHalfRight}>
                <Show when={row.income > 0}>
                  <span
                    class={styles.barIncome}
                    data-testid="income-bar"
                    title={`Поступления: ${exactAmount(row.income)} ₽`}
                    style={{ width: `${barWidth(row.income, scale())}%` }}
                  />
                  <span class={shared.income}>{compactAmount(row.income, "counterparty")}</span>
                </Show>
              </div>
              <span class={styles.netBadge} classList={{ [styles.netPositive]: net >= 0, [styles.netNegative]: net < 0 }}>
                {signedCompact(net, "counterparty")}
                <small> чистый поток</small>
              </span>
            </div>
          );
        }}
      </For>
    </Show>
  );
}
