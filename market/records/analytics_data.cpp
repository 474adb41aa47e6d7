/*
 * Names the analytics metrics and turns analytics rows into stored text and back. The name array
 * is the link between the enum and the text: a metric's numeric value is its index there. Key
 * order and names both shape the text, and the raw store hashes that text, so changing either
 * gives the same rows a new key.
 */
#include "market/records/analytics_data.h"

#include "core/json/json.h"
#include "core/json/record.h"
#include "market/records/record_text.h"

namespace quillon::market {

// The argument only selects the overload for this enum; its value is ignored. The names must
// follow the enum's order exactly, because a name inserted in one place alone shifts all that come
// after it. The array is static, so the returned span stays valid.
std::span<const std::string_view> enum_names(AnalyticsMetric) {
  static constexpr std::string_view names[] = {
      "Sales",
      "Visitors",
      "Conversions",
      "ClickThrough",
      "OpenCount",
      "CartCount",
      "OrderCount",
      "OrderSum",
      "BuyoutCount",
      "BuyoutSum",
      "CancelCount",
      "CancelSum",
      "AvgPrice",
      "AvgOrdersCountPerDay",
      "OpenCountDynamic",
      "CartCountDynamic",
      "OrderCountDynamic",
      "OrderSumDynamic",
      "BuyoutCountDynamic",
      "BuyoutSumDynamic",
      "CancelCountDynamic",
      "CancelSumDynamic",
      "AvgPriceDynamics",
      "AvgOrdersCountPerDayDynamic",
      "AddToCartPercent",
      "CartToOrderPercent",
      "BuyoutPercent",
      "StocksMp",
      "StocksWb",
      "AddToWishlistDynamic",
      "AddToWishlist",
      "SaleRate",
      "StockSum",
      "StockCount",
  };
  return names;
}

// Sales is 0 and gives "Sales"; AvgPriceDynamics is 22 and gives the name at index 22. The index
// is not checked, so the metric must be a declared enumerator.
std::string_view analytics_metric_name(AnalyticsMetric metric) {
  return enum_names(metric)[static_cast<std::size_t>(metric)];
}

const json::RecordTable& AnalyticsData::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"AnalyticsData", {
      field<&AnalyticsData::metric>("metric"),
      field<&AnalyticsData::value>("value"),
      field<&AnalyticsData::date>("date"),
      field<&AnalyticsData::dimensions>("dimensions"),
      field<&AnalyticsData::additional_data>("additional_data"),
  }};
  return table;
}

std::expected<std::vector<AnalyticsData>, json::ReadError> read_stored_analytics_data_list(
    std::string_view stored) {
  return json::read<std::vector<AnalyticsData>>(stored, json::Use::stored_data);
}

std::string write_analytics_data_list(const std::vector<AnalyticsData>& rows) {
  return write_record_text(rows);
}

}  // namespace quillon::market
