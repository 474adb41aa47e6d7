#include "market/wb/transform/stock_analytics.h"

#include <string>

#include "core/time/clock.h"
#include "market/wb/transform/product_names.h"

namespace quillon::market {
namespace {

using Dimensions = std::map<std::string, std::string>;

enum class Buyouts { included, left_out };

void append_rows(std::vector<AnalyticsData>& rows, const StockFigures& figures, const Dimensions& dimensions,
                 time::UtcInstant date, Buyouts buyouts = Buyouts::included) {
  const auto row = [&](AnalyticsMetric metric, std::int64_t count) {
    rows.push_back({.metric = metric, .value = static_cast<double>(count), .date = date, .dimensions = dimensions});
  };
  row(AnalyticsMetric::StocksMp, figures.stockCount);
  row(AnalyticsMetric::OrderCount, figures.ordersCount);
  if (buyouts == Buyouts::included) row(AnalyticsMetric::BuyoutCount, figures.buyoutCount);
}

Dimensions with_office(Dimensions dimensions, const OfficeMetricsData& office) {
  dimensions.emplace("region_name", office.regionName);
  dimensions.emplace("office_id", std::to_string(office.officeID));
  dimensions.emplace("office_name", office.officeName);
  return dimensions;
}

}  // namespace

std::vector<AnalyticsData> stock_products_to_analytics(const std::vector<StockProductData>& products) {
  const time::UtcInstant now = time::active_clock().now().utc;
  std::vector<AnalyticsData> rows;
  rows.reserve(products.size() * 3);
  for (const StockProductData& product : products) {
    if (!has_product_id(product)) continue;
    const Dimensions dimensions{{"nm_id", std::to_string(product.nmID)},
                                {"name", product.name},
                                {"brand", product.brandName},
                                {"status", product.metrics.availability},
                                {"period", std::string{stock_report_period}}};
    append_rows(rows, product.metrics, dimensions, now);
  }
  return rows;
}

std::vector<AnalyticsData> sizes_offices_to_analytics(const std::map<std::int64_t, StocksSizesData>& sizes,
                                                      const std::vector<StockProductData>& products) {
  const time::UtcInstant now = time::active_clock().now().utc;
  const ProductNameIndex index{products};
  std::vector<AnalyticsData> rows;
  for (const auto& [nm_id, answer] : sizes) {
    const ProductNames names = index.names_of(nm_id);
    const Dimensions product{{"nm_id", std::to_string(nm_id)},
                             {"name", names.name},
                             {"brand", names.brand},
                             {"period", std::string{stock_report_period}}};
    for (const SizeData& size : answer.sizes) {
      Dimensions of_size = product;
      of_size.emplace("size_name", size.name);
      of_size.emplace("chrt_id", std::to_string(size.chrtID));
      append_rows(rows, size.metrics, of_size, now);
      for (const OfficeMetricsData& office : size.offices) {
        append_rows(rows, office.metrics, with_office(of_size, office), now);
      }
    }
    for (const OfficeMetricsData& office : answer.offices) {
      append_rows(rows, office.metrics, with_office(product, office), now, Buyouts::left_out);
    }
  }
  return rows;
}

}  // namespace quillon::market
