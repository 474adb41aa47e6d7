/*
 * Builds analytics rows along two paths, from the product list and from the sizes answers, which
 * both end in append_rows and so write the same metrics in the same order. Each path reads the
 * clock once, before its loop, and makes one set of labels per product. In the sizes path the
 * counts are first summed per product, and a Buyouts marker travels with the sums to say whether a
 * buyout row may be written.
 */
#include "market/wb/transform/stock_analytics.h"

#include <string>
#include <utility>

#include "core/time/clock.h"
#include "market/wb/transform/product_names.h"

namespace quillon::market {
namespace {

using Dimensions = std::map<std::string, std::string>;

// With left_out the buyout row is omitted altogether, so a count that the source does not give is
// not stored as a zero.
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

// The three counts of `part` added to `total`.
void add_counts(StockFigures& total, const StockFigures& part) {
  total.stockCount += part.stockCount;
  total.ordersCount += part.ordersCount;
  total.buyoutCount += part.buyoutCount;
}

// The product's own counts: its sizes' sums, or without sizes its offices' (which give no buyouts).
std::pair<StockFigures, Buyouts> product_counts(const StocksSizesData& answer) {
  StockFigures total;
  // Sizes or offices are summed, never both: the offices cover the product as a whole, so adding
  // them to the sizes would count it twice. Sizes with stocks 4 and 6 give 10, whatever the
  // offices hold.
  if (answer.sizes.empty()) {
    for (const OfficeMetricsData& office : answer.offices) add_counts(total, office.metrics);
    return {total, Buyouts::left_out};
  }
  // Repeated sizes need no merging here, since adding each entry gives the same total as merging
  // first.
  for (const SizeData& size : answer.sizes) add_counts(total, size.metrics);
  return {total, Buyouts::included};
}

}  // namespace

std::vector<AnalyticsData> stock_products_to_analytics(const std::vector<StockProductData>& products) {
  const time::UtcInstant now = time::active_clock().now().utc;
  std::vector<AnalyticsData> rows;
  // Three rows per product is the upper bound; a product skipped for its missing id just leaves
  // capacity unused.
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
    // An answer with neither sizes nor offices takes the office branch and still yields its
    // StocksMp and OrderCount rows.
    const auto [counts, buyouts] = product_counts(answer);
    append_rows(rows, counts, product, now, buyouts);
  }
  return rows;
}

}  // namespace quillon::market
