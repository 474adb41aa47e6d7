// The chart "Динамика рекламных метрик" over the series of the advertising chart period.
import { Show } from "solid-js";
import EChart from "../../../shared/charts/EChart";
import type { AdSeries } from "./adTotals";
import { adMetricsOption } from "./adMetricsChart";

export default function AdMetricsChart(props: { data: AdSeries; metrics: string[] }) {
  const option = () => adMetricsOption(props.data, props.metrics);
  return <Show when={option()}>{(ready) => <EChart option={ready()} height={320} />}</Show>;
}
