// The tab "P&L": category groups by period, the derived lines, and the groups outside profit;
// a click on a group or category figure lists the operations behind it.
import { createSignal, For, Show } from "solid-js";
import { dds_get_pnl } from "../../../api/commands";
import { bucketLabel } from "../shared/buckets";
import { createPeriodReport } from "../shared/periodReport";
import ReportFrame from "../shared/ReportFrame";
import PnlDrilldownModal from "./PnlDrilldownModal";
import {
  categoryDrilldown,
  derivedCell,
  groupDrilldown,
  INITIALLY_EXPANDED,
  pnlCell,
  pnlSections,
  type CellColumn,
  type DdsPnl,
  type DrilldownContext,
  type PnlDerived,
  type PnlGroup,
} from "./pnl";
import shared from "../shared/finance.module.css";
import styles from "./pnl.module.css";

const ROW_STYLES: Record<string, string | undefined> = { revenue: styles.revenue, expense: styles.expenseRow, tax: styles.taxRow };
const TONES = { good: shared.good, bad: shared.bad, secondary: shared.secondary };

export default function PnlTab() {
  const report = createPeriodReport("year", (from, to, groupBy) => dds_get_pnl<DdsPnl>(from, to, groupBy));
  const [expanded, setExpanded] = createSignal<ReadonlySet<string>>(new Set(INITIALLY_EXPANDED));
  const [drill, setDrill] = createSignal<DrilldownContext | null>(null);

  const toggle = (key: string) =>
    setExpanded((current) => {
      const next = new Set(current);
      if (!next.delete(key)) next.add(key);
      return next;
    });
  const range = () => report.period();
  const columns = (pnl: DdsPnl): CellColumn[] => [...pnl.periods.map((_, index) => index), "total"];

  const GroupRows = (props: { pnl: DdsPnl; group: PnlGroup }) => {
    const valueAt = (values: number[], total: number, column: CellColumn) => (column === "total" ? total : values[column]);
    return (
      <>
        <tr class={ROW_STYLES[props.group.row_type]} data-testid="group-row">
          <td>
            <button type="button" class={styles.toggle} onClick={() => toggle(props.group.key)}>
              {expanded().has(props.group.key) ? "▼" : "▶"}
            </button>{" "}
            <b>{props.group.label}</b>
          </td>
          <For each={columns(props.pnl)}>
            {(column) => (
              <td
                class={`${shared.number} ${styles.clickable}`}
                onClick={() => setDrill(groupDrilldown(props.group, props.pnl.periods, column, range()))}
              >
                {pnlCell(valueAt(props.group.totals, props.group.total, column))}
              </td>
            )}
          </For>
        </tr>
        <Show when={expanded().has(props.group.key)}>
          <Show
            when={props.group.categories.length > 0}
            fallback={
              <tr class={shared.muted}>
                <td>— нет операций —</td>
                <For each={columns(props.pnl)}>{() => <td class={shared.number}>—</td>}</For>
              </tr>
            }
          >
            <For each={props.group.categories}>
              {(category) => (
                <tr>
                  <td class={styles.categoryName}>
                    {category.category_id === null ? (
                      <>
                        {"↳ "}
                        <i>Без категории</i>
                      </>
                    ) : (
                      `↳ ${category.name}`
                    )}
                  </td>
                  <For each={columns(props.pnl)}>
                    {(column) => (
                      <td
                        class={`${shared.number} ${styles.clickable}`}
                        onClick={() => setDrill(categoryDrilldown(props.group, category, props.pnl.periods, column, range()))}
                      >
                        {pnlCell(valueAt(category.values, category.total, column))}
                      </td>
                    )}
                  </For>
                </tr>
              )}
            </For>
          </Show>
        </Show>
      </>
    );
  };

  const DerivedRow = (props: { row: PnlDerived }) => {
    const cell = (value: number | null) => derivedCell(value, props.row.is_margin);
    return (
      <tr class={styles[props.row.key]} data-testid="derived-row">
        <td>
          <b>{props.row.label}</b>
        </td>
        <For each={[...props.row.values, props.row.total]}>
          {(value) => <td class={`${shared.number} ${TONES[cell(value).tone]}`}>{cell(value).text}</td>}
        </For>
      </tr>
    );
  };

  return (
    <>
      <ReportFrame report={report}>
        {(pnl) => (
          <section class={shared.section}>
            <h3 class={shared.sectionTitle}>Отчёт о прибылях и убытках (P&L)</h3>
            <p class={shared.sectionNote}>Нажмите на любую ячейку, чтобы посмотреть операции. Переводы не учитываются в отчёте.</p>
            <div class={shared.tableWrap}>
              <table class={shared.table}>
                <thead>
                  <tr>
                    <th>Статья</th>
                    <For each={pnl().periods}>{(key) => <th class={shared.number}>{bucketLabel(key, range().groupBy)}</th>}</For>
                    <th class={shared.number}>Итого</th>
                  </tr>
                </thead>
                <tbody>
                  <For each={pnlSections(pnl()).profit}>{(group) => <GroupRows pnl={pnl()} group={group} />}</For>
                  <For each={pnl().derived}>{(row) => <DerivedRow row={row} />}</For>
                  <Show when={pnlSections(pnl()).reference.length > 0}>
                    <tr class={styles.separator}>
                      <td colSpan={pnl().periods.length + 2}>Справочно — не входит в прибыль</td>
                    </tr>
                    <For each={pnlSections(pnl()).reference}>{(group) => <GroupRows pnl={pnl()} group={group} />}</For>
                  </Show>
                </tbody>
              </table>
            </div>
          </section>
        )}
      </ReportFrame>
      <Show when={drill()}>{(context) => <PnlDrilldownModal context={context()} onClose={() => setDrill(null)} />}</Show>
    </>
  );
}
