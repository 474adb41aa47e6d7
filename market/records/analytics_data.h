#pragma once
// The system's own analytics row: one value of one metric at one instant, with the labels that
// place it. Built from the sales-funnel and stock answers, kept per day as the stored
// "wb_analytics" list and read back from it. The same rows always give the same text (maps are
// written in ascending byte order of their keys), because the raw store keys a list by a hash of
// its text.

#include <cstdint>
#include <expected>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/fwd.h"
#include "core/json/read_error.h"
#include "core/json/value.h"
#include "core/time/instant.h"

namespace quillon::market {

// The names are part of the stored format and of the `metric` column; mind `AvgPriceDynamics`
// with its final s.
enum class AnalyticsMetric : std::uint8_t {
  Sales,
  Visitors,
  Conversions,
  ClickThrough,
  OpenCount,
  CartCount,
  OrderCount,
  OrderSum,
  BuyoutCount,
  BuyoutSum,
  CancelCount,
  CancelSum,
  AvgPrice,
  AvgOrdersCountPerDay,
  OpenCountDynamic,
  CartCountDynamic,
  OrderCountDynamic,
  OrderSumDynamic,
  BuyoutCountDynamic,
  BuyoutSumDynamic,
  CancelCountDynamic,
  CancelSumDynamic,
  AvgPriceDynamics,
  AvgOrdersCountPerDayDynamic,
  AddToCartPercent,
  CartToOrderPercent,
  BuyoutPercent,
  StocksMp,
  StocksWb,
  AddToWishlistDynamic,
  AddToWishlist,
  SaleRate,
  StockSum,
  StockCount,
};

// Every value's name, in declaration order.
std::span<const std::string_view> enum_names(AnalyticsMetric);
std::string_view analytics_metric_name(AnalyticsMetric metric);

struct AnalyticsData {
  AnalyticsMetric metric = AnalyticsMetric::Sales;
  double value = 0;  // a non-finite value would be written null and not read back
  time::UtcInstant date;
  std::map<std::string, std::string> dimensions;  // nm_id, name, brand, status, period, ...
  std::map<std::string, json::Value> additional_data;

  bool operator==(const AnalyticsData&) const = default;
  static const json::RecordTable& json_table();
};

// A stored "wb_analytics" list.
std::expected<std::vector<AnalyticsData>, json::ReadError> read_stored_analytics_data_list(
    std::string_view stored);
// The stored "wb_analytics" list.
std::string write_analytics_data_list(const std::vector<AnalyticsData>& rows);

}  // namespace quillon::market
