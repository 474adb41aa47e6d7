// Income and expense bars per bucket with the running balance.
import EChart from "../../../shared/charts/EChart";
import type { GroupBy } from "../shared/types";
import { cashFlowOption } from "./chartOptions";
import type { TimeseriesRow } from "./types";

export default function CashFlowChart(props: { rows: TimeseriesRow[]; groupBy: GroupBy; height?: number }) {
  return <EChart option={cashFlowOption(props.rows, props.groupBy)} height={props.height ?? 360} />;
}
