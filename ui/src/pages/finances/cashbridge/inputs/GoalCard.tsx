// The personal goal above the cushion, and early withdrawals from the marketplace with their fee.
import { Show } from "solid-js";
import controls from "../../../../shared/controls.module.css";
import HelpHint from "../HelpHint";
import { goalSurplus } from "../forecast/ForecastView";
import { moneyKopecks, shortKopecks } from "../moneyInput";
import { newKey } from "../scenarioRow";
import type { Workspace } from "../workspace";
import { Field, MoneyField, PercentField, WeekAmountRows } from "./fields";
import styles from "../cashbridge.module.css";

/** The fee of withdrawing `kopecks` early at `bps`, to the nearest kopeck. */
export const withdrawalFee = (kopecks: number, bps: number) => Math.round((kopecks * bps) / 10_000);

export default function GoalCard(props: { ws: Workspace }) {
  const inputs = () => props.ws.inputs();
  const r = () => props.ws.shown();
  const readout = () => {
    const s = goalSurplus(r());
    const reached = r().goal_reached_week != null ? `Впервые достигнута на неделе ${r().goal_reached_week}.` : "На горизонте не достигнута.";
    const end = s >= 0 ? `запас +${moneyKopecks(s)}` : `разрыв ${moneyKopecks(-s)}`;
    return `Цель = подушка ${shortKopecks(r().cushion_kopecks)} + личная ${shortKopecks(r().personal_goal_kopecks)} = ${moneyKopecks(
      r().goal_kopecks,
    )}. ${reached} К концу горизонта ${end}.`;
  };
  return (
    <div class={styles.card}>
      <h3>
        🎯 Личная цель + досрочный вывод ВБ <HelpHint key="goal" shown={props.ws.help()} />
      </h3>
      <Field label="Личная подушка / цель" note="доп. к подушке (буфер + резерв)">
        <MoneyField label="Личная подушка / цель" value={inputs().personalGoal} onCommit={(personalGoal) => props.ws.patch({ personalGoal })} />
      </Field>
      <Show when={r().personal_goal_kopecks > 0}>
        <p class={styles.muted}>{readout()}</p>
      </Show>
      <h4>
        Досрочный вывод ВБ <HelpHint key="withdraw" shown={props.ws.help()} />
      </h4>
      <Field label="Комиссия вывода, %" note="обычно 2,5%">
        <PercentField label="Комиссия вывода, %" bps={inputs().feeBps} onCommit={(feeBps) => props.ws.patch({ feeBps })} />
      </Field>
      <Show
        when={inputs().withdrawals.length > 0}
        fallback={
          <p class={styles.muted}>
            Нет выводов — приток только из графика выплат ВБ. Добавь, если нужно вытянуть деньги раньше срока (+приток − комиссия).
          </p>
        }
      >
        <WeekAmountRows
          result={props.ws.base()}
          rows={inputs().withdrawals}
          label="Досрочный вывод"
          onChange={(withdrawals) => props.ws.patch({ withdrawals })}
          extra={(row) => (
            <Show when={row.amount_kopecks > 0}>
              <span class={styles.chipWarn} data-testid="fee-chip">
                −{moneyKopecks(withdrawalFee(row.amount_kopecks, inputs().feeBps))}
              </span>
            </Show>
          )}
        />
      </Show>
      <button
        type="button"
        class={controls.button}
        onClick={() => props.ws.patch({ withdrawals: [...inputs().withdrawals, { key: newKey(), week_index: inputs().selectedWeek, amount_kopecks: 0 }] })}
      >
        + Досрочный вывод ВБ
      </button>
    </div>
  );
}
