// The ring of expense categories with their shares and the total in the centre.
import EChart from "../../../shared/charts/EChart";
import { expenseStructureOption } from "./chartOptions";
import type { CategoryShare } from "./types";

export interface ExpenseStructureChartProps {
  rows: CategoryShare[];
  centerLabel: string;
  palette?: string[];
  height?: number;
}

export default function ExpenseStructureChart(props: ExpenseStructureChartProps) {
  return <EChart option={expenseStructureOption(props.rows, props.centerLabel, props.palette)} height={props.height ?? 280} />;
}
