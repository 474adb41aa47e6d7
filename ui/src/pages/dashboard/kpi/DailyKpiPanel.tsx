// The KPI panel of the daily set over the frame's state: period figures, the comparison, the
// stocks of yesterday and the day before, and the sparkline days under the SKU filter.
import { createMemo } from "solid-js";
import { metricSeries } from "../aggregate";
import { useDashboard } from "../context";
import { catalogueEntry, dailyMetricCatalogue } from "./catalogues";
import { DAILY_VALUE_KEYS, dailyModels } from "./dailyCards";
import KpiPanel from "./KpiPanel";

export default function DailyKpiPanel() {
  const { state } = useDashboard();
  const sparklineSeries = createMemo(() => metricSeries(state.sparklineSeries(), DAILY_VALUE_KEYS));
  const models = createMemo(() =>
    dailyModels({
      figures: state.periodFigures(),
      comparison: state.comparison(),
      stocksYesterday: state.stocksYesterday(),
      stockDayBefore: state.stockDayBefore(),
      sparklineSeries: sparklineSeries(),
      skuId: state.skuId(),
      helpMap: state.helpMap(),
      helpMode: state.helpMode(),
      isCharted: state.dailyCharted.isCharted,
    }),
  );

  return (
    <KpiPanel
      catalogue={dailyMetricCatalogue}
      cardModel={(id) => models().card(id)}
      poolRow={(id) => models().poolRow(id)}
      onToggleChart={(id) => state.dailyCharted.toggle(catalogueEntry(dailyMetricCatalogue, id)!.valueKey)}
      onFeaturedChange={state.dailyCharted.followFeatured}
    />
  );
}
