// "Конверсии воронки": the three step conversions per day of the chart period.
import { createMemo } from "solid-js";
import EChart from "../../../shared/charts/EChart";
import { useDashboard } from "../context";
import { conversionChartOption, conversionDays } from "./conversionChart";

export default function ConversionChart() {
  const { state } = useDashboard();
  const option = createMemo(() => conversionChartOption(conversionDays(state.chartConversions(), state.chartSeries())));
  return <EChart option={option()} height={320} />;
}
