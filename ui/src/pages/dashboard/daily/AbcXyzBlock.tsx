// "ABC/XYZ-анализ": the products of the selected period by share of profit or revenue and by the
// stability of their demand, as a Pareto chart, a 3 × 3 matrix or a table.
import { createMemo, For, Match, Switch } from "solid-js";
import EChart from "../../../shared/charts/EChart";
import { formatPercent } from "../../../shared/format";
import { useDashboard } from "../context";
import {
  categoryCounts,
  CATEGORY_COLOUR,
  COMBINED,
  matrixNames,
  paretoOption,
  type AbcBy,
  type AbcView,
  type AbcItem,
  type Category,
  type XyzBy,
  type XyzClass,
} from "./abcXyz";
import styles from "./Daily.module.css";

const COLUMNS: [XyzClass, string][] = [
  ["X", "X (CV≤10%)"],
  ["Y", "Y (10-25%)"],
  ["Z", "Z (CV>25%)"],
];
const ROWS: Category[] = ["A", "B", "C"];
type View = AbcView;

const percent = (value: number) => formatPercent(value);

function Matrix(props: { items: AbcItem[] }) {
  return (
    <div class={styles.matrix}>
      <span />
      <For each={COLUMNS}>{([, title]) => <b>{title}</b>}</For>
      <For each={ROWS}>
        {(category) => (
          <>
            <b style={{ color: CATEGORY_COLOUR[category] }}>{category}</b>
            <For each={COLUMNS}>
              {([xyz]) => {
                const combined = `${category}${xyz}`;
                const members = () => props.items.filter((item) => item.combined === combined);
                const names = () => matrixNames(members());
                return (
                  <div class={styles.cell} data-cell={combined} style={{ background: COMBINED[combined].colour }}>
                    <b>{combined}</b> {members().length} тов.
                    <div>{COMBINED[combined].description}</div>
                    <For each={names().shown}>{(name) => <div title={name.title}>{name.text}</div>}</For>
                    {names().more > 0 ? <div>+{names().more} ещё</div> : null}
                  </div>
                );
              }}
            </For>
          </>
        )}
      </For>
    </div>
  );
}

function ItemTable(props: { items: AbcItem[] }) {
  return (
    <div class={styles.tableBox}>
      <table class={styles.table}>
        <thead>
          <tr>
            <th>ABC</th>
            <th>XYZ</th>
            <th>Артикул</th>
            <th>Прибыль</th>
            <th>Выручка</th>
            <th>Заказы</th>
            <th>Рент.</th>
            <th>Доля</th>
            <th title="Стабильность спроса (коэффициент вариации). Ниже = стабильнее">Стаб.</th>
          </tr>
        </thead>
        <tbody>
          <For each={props.items}>
            {(item) => (
              <tr>
                <td>{item.category}</td>
                <td>{item.xyz}</td>
                <td title={item.name}>{item.nm_id}</td>
                <td class={item.profit < 0 ? styles.negative : undefined}>{Math.round(item.profit)} ₽</td>
                <td>{Math.round(item.revenue)} ₽</td>
                <td>{Math.round(item.orders)}</td>
                <td class={item.profitability < 0 ? styles.negative : undefined}>{percent(item.profitability)}</td>
                <td>{percent(item.share)}</td>
                <td>{percent(item.cv)}</td>
              </tr>
            )}
          </For>
        </tbody>
      </table>
    </div>
  );
}

export default function AbcXyzBlock(props: { items: (abcBy: AbcBy, xyzBy: XyzBy) => AbcItem[] }) {
  const { state } = useDashboard();
  const [abcBy, setAbcBy] = state.tabs.daily.abcBy;
  const [xyzBy, setXyzBy] = state.tabs.daily.xyzBy;
  const [view, setView] = state.tabs.daily.abcView;
  const items = createMemo(() => props.items(abcBy(), xyzBy()));
  const counts = () => categoryCounts(items());
  const pareto = createMemo(() => paretoOption(items(), abcBy(), xyzBy()));

  return (
    <div class={styles.tab}>
      <div class={styles.controls}>
        <For each={ROWS}>
          {(category) => (
            <span class={styles.badge} style={{ background: CATEGORY_COLOUR[category] }}>
              {category}: {counts()[category]}
            </span>
          )}
        </For>
        <label>
          ABC по:{" "}
          <select class={styles.input} value={abcBy()} onChange={(event) => setAbcBy(event.currentTarget.value as AbcBy)}>
            <option value="profit">Прибыль</option>
            <option value="revenue">Выручка</option>
          </select>
        </label>
        <label>
          XYZ по:{" "}
          <select class={styles.input} value={xyzBy()} onChange={(event) => setXyzBy(event.currentTarget.value as XyzBy)}>
            <option value="orders">Заказы</option>
            <option value="revenue">Выручка</option>
          </select>
        </label>
        <span class={styles.spacer} />
        <For each={[["pareto", "Парето"], ["matrix", "Матрица"], ["table", "Таблица"]] as [View, string][]}>
          {([key, label]) => (
            <button type="button" class={styles.button} aria-pressed={view() === key} onClick={() => setView(key)}>
              {label}
            </button>
          )}
        </For>
      </div>
      <Switch>
        <Match when={view() === "pareto"}>
          <EChart option={pareto().option} height={pareto().height} />
        </Match>
        <Match when={view() === "matrix"}>
          <Matrix items={items()} />
        </Match>
        <Match when={view() === "table"}>
          <ItemTable items={items()} />
        </Match>
      </Switch>
    </div>
  );
}
