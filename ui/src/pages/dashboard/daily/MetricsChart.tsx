// "Динамика метрик": the daily set's charted keys over the chart period, with the event marks.
import { createMemo } from "solid-js";
import EChart from "../../../shared/charts/EChart";
import { useDashboard } from "../context";
import { stockDaysWithin } from "../state";
import { metricsChartOption } from "./metricsChart";

export default function MetricsChart() {
  const { state } = useDashboard();
  const option = createMemo(() =>
    metricsChartOption({
      days: state.chartSeries(),
      stocks: stockDaysWithin(state.stockChartDays(), state.chartPeriod()),
      charted: state.dailyCharted.charted(),
      skuId: state.skuId(),
      events: state.chartEvents(),
    }),
  );
  return <EChart option={option()} height={320} />;
}
