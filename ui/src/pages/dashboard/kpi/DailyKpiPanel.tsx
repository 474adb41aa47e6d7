// The KPI panel of the daily set over the frame's state: period totals, the comparison, the
// stocks of yesterday and the day before, and the sparkline rows under the SKU filter.
import { createMemo } from "solid-js";
import { buildMetricSeries } from "../aggregate";
import { useDashboard } from "../context";
import { catalogueEntry, dailyMetricCatalogue } from "./catalogues";
import { DAILY_VALUE_KEYS, dailyModels } from "./dailyCards";
import KpiPanel from "./KpiPanel";

export default function DailyKpiPanel() {
  const { state } = useDashboard();
  const sparklineSeries = createMemo(() => {
    const sku = state.skuId();
    const rows = state.sparklineRows().filter((row) => sku === null || row.product_id === sku);
    return buildMetricSeries(rows, DAILY_VALUE_KEYS);
  });
  const models = createMemo(() =>
    dailyModels({
      totals: state.periodTotals(),
      comparison: state.comparison(),
      stocksYesterday: state.stocksYesterday(),
      stocksDayBefore: state.stocksDayBefore(),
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
