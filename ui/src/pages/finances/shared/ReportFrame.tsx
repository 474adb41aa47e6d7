// What a period-bar tab shows around its report: the bar, a line under it, the error line, the
// first load's "Загрузка..." and then the report, which stays on screen while a reload runs.
import { Show, type Accessor, type JSX } from "solid-js";
import { ErrorLine } from "./Modal";
import PeriodBar from "./PeriodBar";
import type { PeriodReport } from "./periodReport";
import styles from "./finance.module.css";

export interface ReportFrameProps<T> {
  report: PeriodReport<T>;
  underBar?: JSX.Element;
  children: (result: Accessor<T>) => JSX.Element;
}

export default function ReportFrame<T>(props: ReportFrameProps<T>) {
  return (
    <div class={styles.tab}>
      <div>
        <PeriodBar report={props.report} />
        {props.underBar}
      </div>
      <ErrorLine text={props.report.error()} />
      <Show when={props.report.loading() && !props.report.result()}>
        <div>Загрузка...</div>
      </Show>
      <Show when={props.report.result()}>{(result) => props.children(result as Accessor<T>)}</Show>
    </div>
  );
}
