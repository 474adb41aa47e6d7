// The forecast as shown: banners, headline figures, the chart with its strip, and the levers.
import { For, Match, Show, Switch } from "solid-js";
import HelpHint from "../HelpHint";
import { moneyKopecks, shortKopecks } from "../moneyInput";
import type { ForecastResult } from "../types";
import type { Workspace } from "../workspace";
import BalanceChart from "./BalanceChart";
import { recommendations } from "./recommendations";
import { forecastStatus } from "./status";
import styles from "../cashbridge.module.css";

const LEVER_CHIPS = [
  "🆓 Вытянуть выплату ВБ раньше",
  "🆓 Урезать изъятие на этой неделе",
  "🆓 Сдвинуть транш закупки",
  "🆓 Срезать рекламу",
  "💸 ускоренный вывод 2,5% — крайний случай",
];

/** The last week's surplus over the goal, or minus the goal without weeks. */
export const goalSurplus = (r: ForecastResult) =>
  r.weeks.length > 0 ? r.weeks[r.weeks.length - 1].surplus_over_goal_kopecks : -r.goal_kopecks;

export default function ForecastView(props: { ws: Workspace }) {
  const r = () => props.ws.shown();
  const help = () => props.ws.help();
  const breachWeek = () => r().weeks.find((w) => w.week_index === r().first_below_buffer_week);
  const belowBuffer = () => r().min_closing_kopecks < r().buffer_kopecks;
  const share = (part: number) => (r().cushion_kopecks === 0 ? 0 : (part / r().cushion_kopecks) * 100);
  const select = (week: number) => props.ws.patch({ selectedWeek: week });
  return (
    <>
      <Show when={props.ws.base().warnings.length > 0}>
        <div class={styles.bannerInfo}>
          ℹ️
          <For each={props.ws.base().warnings}>{(warning) => <div>{warning}</div>}</For>
        </div>
      </Show>
      <Show when={r().first_below_buffer_week != null}>
        <div class={styles.banner} data-testid="breach-banner">
          🔴{" "}
          <b>
            Пробой операционного буфера на неделе {r().first_below_buffer_week} ({breachWeek()?.week_label ?? ""})
          </b>
          <div>
            Остаток на конец недели {moneyKopecks(breachWeek()?.closing_kopecks ?? 0)} опускается ниже буфера {moneyKopecks(r().buffer_kopecks)}.
            Это не неплатёжеспособность — нужен рычаг:
          </div>
          <div class={styles.chips}>
            <For each={LEVER_CHIPS}>{(chip) => <span class={styles.chipWarn}>{chip}</span>}</For>
          </div>
        </div>
      </Show>
      <Show when={r().first_below_buffer_week == null && r().first_below_cushion_week != null}>
        <div class={styles.bannerWarn} data-testid="cushion-banner">
          🟡 <b>Сезонный резерв не набран</b>
          <div>
            Подушка (буфер + резерв = {moneyKopecks(r().cushion_kopecks)}) достигается не на всём горизонте. Совет: не выводи пик «на жизнь»
            целиком — отложи часть в подушку под провал.
          </div>
        </div>
      </Show>

      <div class={styles.muted}>
        Показатели <HelpHint key="kpi" shown={help()} />
      </div>
      <div class={styles.cards} data-testid="kpi">
        <div class={styles.card}>
          <div class={styles.muted}>Старт-остаток</div>
          <b>{moneyKopecks(r().opening_balance_kopecks)}</b>
          <div class={styles.muted}>{props.ws.inputs().openingMode === "manual" ? "введён вручную" : "из ДДС"}</div>
        </div>
        <div class={styles.card}>
          <div class={styles.muted}>Буфер / Подушка</div>
          <b>
            {shortKopecks(r().buffer_kopecks)} / {shortKopecks(r().cushion_kopecks)} ₽
          </b>
          <div class={styles.stack}>
            <div class={styles.stackBuffer} style={{ width: `${share(r().buffer_kopecks)}%` }} />
            <div class={styles.stackReserve} style={{ width: `${share(r().reserve_kopecks)}%` }} />
          </div>
          <div class={styles.muted}>дно · резерв-подушка</div>
        </div>
        <div class={styles.card} classList={{ [styles.danger]: belowBuffer() }}>
          <div class={styles.muted}>Минимум за горизонт</div>
          <b>{moneyKopecks(r().min_closing_kopecks)}</b>
          <div class={styles.muted}>
            {r().min_closing_week == null
              ? "—"
              : `неделя ${r().min_closing_week} · ${
                  belowBuffer() ? `${moneyKopecks(r().min_closing_kopecks - r().buffer_kopecks)} к буферу` : "выше буфера"
                }`}
          </div>
        </div>
        <div class={styles.card} classList={{ [styles.danger]: r().first_below_buffer_week != null }}>
          <div class={styles.muted}>Статус</div>
          <Show
            when={r().first_below_buffer_week == null}
            fallback={
              <>
                <b class={styles.danger}>🔴 Разрыв на нед. {r().first_below_buffer_week}</b>
                <div class={styles.muted}>нужен рычаг</div>
              </>
            }
          >
            <Switch>
              <Match when={forecastStatus(r()) === "shortfall"}>
                <b class={styles.warn}>🟡 Резерв тает</b>
                <div class={styles.muted}>дно цело · нед. {r().first_below_cushion_week}</div>
              </Match>
              <Match when={forecastStatus(r()) === "unset"}>
                <b>⚪ Подушка не задана</b>
                <div class={styles.muted}>буфер и резерв — 0</div>
              </Match>
              <Match when={forecastStatus(r()) === "clear"}>
                <b class={styles.ok}>🟢 Подушка набрана</b>
                <div class={styles.muted}>разрывов на горизонте нет</div>
              </Match>
            </Switch>
          </Show>
        </div>
        <Show when={r().personal_goal_kopecks > 0}>
          <div class={styles.card} data-testid="goal-card">
            <div class={styles.muted}>🎯 Разрыв до цели</div>
            <b>{goalSurplus(r()) >= 0 ? `+${moneyKopecks(goalSurplus(r()))}` : moneyKopecks(goalSurplus(r()))}</b>
            <div class={styles.muted}>
              цель {shortKopecks(r().goal_kopecks)} ₽ ·{" "}
              {r().goal_reached_week != null ? `достигнута на нед. ${r().goal_reached_week}` : "не достигнута на горизонте"}
            </div>
          </div>
        </Show>
      </div>

      <div class={styles.card}>
        <h3>
          Прогноз остатка по неделям <HelpHint key="chart" shown={help()} />
        </h3>
        <div class={styles.muted}>
          остаток на конец недели · буфер (дно) · подушка (буфер+резерв){r().personal_goal_kopecks > 0 ? " · 🎯 личная цель" : ""}
        </div>
        <BalanceChart result={r()} onSelect={select} />
        <div class={styles.strip} data-testid="traffic-strip">
          <For each={r().weeks}>
            {(week) => (
              <div
                class={`${styles.cell} ${styles[`band${week.band}`]}`}
                classList={{ [styles.selected]: props.ws.inputs().selectedWeek === week.week_index }}
                onClick={() => select(week.week_index)}
              >
                Н{week.week_index}
                <div class={styles.muted}>{week.week_label}</div>
              </div>
            )}
          </For>
        </div>
      </div>

      <div class={styles.card}>
        <h3>
          🎯 Куда смотреть <HelpHint key="levers" shown={help()} />
        </h3>
        <ol data-testid="recommendations">
          <For each={recommendations(r())}>
            {(item) => (
              <li>
                <b>{item.title}</b>
                <div>{item.text}</div>
              </li>
            )}
          </For>
        </ol>
      </div>
    </>
  );
}
