// The breakdown of the selected week as a waterfall of its lines.
import { For, Show } from "solid-js";
import HelpHint from "../HelpHint";
import { moneyKopecks } from "../moneyInput";
import type { Workspace } from "../workspace";
import { waterfallAmount, weekWaterfall } from "./weekWaterfall";
import styles from "../cashbridge.module.css";

export default function WeekBreakdown(props: { ws: Workspace }) {
  const week = () => {
    const weeks = props.ws.shown().weeks;
    return weeks.find((w) => w.week_index === props.ws.inputs().selectedWeek) ?? weeks[weeks.length - 1];
  };
  return (
    <Show when={week()}>
      {(w) => {
        const rows = () => weekWaterfall(w());
        return (
          <>
            <div class={styles.muted}>
              Разбор недели {w().week_index} ({w().week_label}) <HelpHint key="waterfall" shown={props.ws.help()} />
            </div>
            <div class={styles.card} data-testid="waterfall">
              <h3>Из чего складывается остаток · неделя {w().week_index}</h3>
              <For each={rows()}>
                {(row, i) => (
                  <>
                    <Show when={i() === rows().length - 1}>
                      <div class={styles.bufferMark}>— — — буфер {moneyKopecks(props.ws.shown().buffer_kopecks)} — — —</div>
                    </Show>
                    <div class={styles.waterRow}>
                      <span>{row.label}</span>
                      <div class={styles.track}>
                        <div class={`${styles.bar} ${styles[`bar${row.kind}`]}`} style={{ left: `${row.left}%`, width: `${row.width}%` }} />
                      </div>
                      <span class={styles[`amount${row.kind}`]} classList={{ [styles.amountBelowZero]: row.kind !== "in" && row.amount < 0 }}>
                        {waterfallAmount(row)}
                      </span>
                    </div>
                  </>
                )}
              </For>
            </div>
          </>
        );
      }}
    </Show>
  );
}
