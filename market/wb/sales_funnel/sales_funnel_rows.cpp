/*
 * Flattens one product's figures into rows by walking two constant tables, each pairing a metric
 * with a function that reads its figure out of a block. One table serves both the selected and the
 * past period, whose blocks have the same type; the other serves the comparison. A shared template
 * appends the rows of a block, so the order of a table is the order of its rows. The product's
 * labels are built once and copied for each block, which adds its own period name.
 */
#include "market/wb/sales_funnel/sales_funnel_rows.h"

#include <array>
#include <map>
#include <string>
#include <utility>

namespace quillon::market {
namespace {

using M = AnalyticsMetric;
using PeriodStats = WBSalesFunnelPeriodStats;
using Comparison = WBSalesFunnelComparison;

// One table entry: the metric a row gets and the way to read its value from a Block. The lambdas
// capture nothing, so they convert to plain function pointers and the tables can be constexpr.
template <class Block>
struct Source {
  AnalyticsMetric metric;
  double (*value)(const Block&);
};

// Counters are cast because a row's value is a double. The size is written out by hand: an extra
// entry fails to compile until it is raised, but after a removal it must be lowered too, or the
// last entry is left with a null function pointer.
constexpr std::array<Source<PeriodStats>, 14> period_sources{{
    {M::OpenCount, [](const PeriodStats& s) { return static_cast<double>(s.openCount); }},
    {M::CartCount, [](const PeriodStats& s) { return static_cast<double>(s.cartCount); }},
    {M::OrderCount, [](const PeriodStats& s) { return static_cast<double>(s.orderCount); }},
    {M::OrderSum, [](const PeriodStats& s) { return s.orderSum; }},
    {M::BuyoutCount, [](const PeriodStats& s) { return static_cast<double>(s.buyoutCount); }},
    {M::BuyoutSum, [](const PeriodStats& s) { return s.buyoutSum; }},
    {M::CancelCount, [](const PeriodStats& s) { return static_cast<double>(s.cancelCount); }},
    {M::CancelSum, [](const PeriodStats& s) { return s.cancelSum; }},
    {M::AvgPrice, [](const PeriodStats& s) { return s.avgPrice; }},
    {M::AvgOrdersCountPerDay, [](const PeriodStats& s) { return s.avgOrdersCountPerDay; }},
    {M::AddToWishlist, [](const PeriodStats& s) { return static_cast<double>(s.addToWishlist); }},
    {M::AddToCartPercent, [](const PeriodStats& s) { return s.conversions.addToCartPercent; }},
    {M::CartToOrderPercent, [](const PeriodStats& s) { return s.conversions.cartToOrderPercent; }},
    {M::BuyoutPercent, [](const PeriodStats& s) { return s.conversions.buyoutPercent; }},
}};

// The conversions have no dynamics of their own: the comparison's values go under the same metrics.
constexpr std::array<Source<Comparison>, 14> comparison_sources{{
    {M::OpenCountDynamic, [](const Comparison& c) { return c.openCountDynamic; }},
    {M::CartCountDynamic, [](const Comparison& c) { return c.cartCountDynamic; }},
    {M::OrderCountDynamic, [](const Comparison& c) { return c.orderCountDynamic; }},
    {M::OrderSumDynamic, [](const Comparison& c) { return c.orderSumDynamic; }},
    {M::BuyoutCountDynamic, [](const Comparison& c) { return c.buyoutCountDynamic; }},
    {M::BuyoutSumDynamic, [](const Comparison& c) { return c.buyoutSumDynamic; }},
    {M::CancelCountDynamic, [](const Comparison& c) { return c.cancelCountDynamic; }},
    {M::CancelSumDynamic, [](const Comparison& c) { return c.cancelSumDynamic; }},
    {M::AvgPriceDynamics, [](const Comparison& c) { return c.avgPriceDynamic; }},
    {M::AvgOrdersCountPerDayDynamic, [](const Comparison& c) { return c.avgOrdersCountPerDayDynamic; }},
    {M::AddToWishlistDynamic, [](const Comparison& c) { return c.addToWishlistDynamic; }},
    {M::AddToCartPercent, [](const Comparison& c) { return c.conversions.addToCartPercent; }},
    {M::CartToOrderPercent, [](const Comparison& c) { return c.conversions.cartToOrderPercent; }},
    {M::BuyoutPercent, [](const Comparison& c) { return c.conversions.buyoutPercent; }},
}};

// Takes the dimensions by value, so the "period" added here stays out of the caller's map and the
// next block starts from the bare product labels.
template <class Block, std::size_t count>
void append_block(std::vector<AnalyticsData>& rows, const std::array<Source<Block>, count>& sources,
                  const Block& block, std::map<std::string, std::string> dimensions, const char* period,
                  time::UtcInstant date) {
  // emplace does not overwrite, so the map must arrive without a "period". This label alone tells
  // some rows of a product apart: AddToCartPercent occurs in all three blocks, twice as a period's
  // figure and once as the change.
  dimensions.emplace("period", period);
  for (const Source<Block>& source : sources) {
    rows.push_back({.metric = source.metric, .value = source.value(block), .date = date, .dimensions = dimensions});
  }
}

}  // namespace

std::vector<AnalyticsData> sales_funnel_to_analytics(const WBSalesFunnelProduct& product, time::UtcInstant date) {
  const WBProductDetails& details = product.product;
  const std::map<std::string, std::string> dimensions{
      {"nm_id", std::to_string(details.nmId)},
      {"brand", details.brandName},
      {"vendor_code", details.vendorCode},
      {"subject_name", details.subjectName},
      {"subject_id", std::to_string(details.subjectId)},
  };
  std::vector<AnalyticsData> rows;
  // Room for the largest case, 14 * 2 + 14 = 42 rows, so the vector does not reallocate while the
  // blocks are appended.
  rows.reserve(period_sources.size() * 2 + comparison_sources.size());
  const WBSalesFunnelStatistics& statistic = product.statistic;
  append_block(rows, period_sources, statistic.selected, dimensions, "selected", date);
  // The past period and the comparison are tested separately, so either may be absent without the
  // other. A product with a comparison but no past period gives 14 + 14 = 28 rows.
  if (statistic.past) append_block(rows, period_sources, *statistic.past, dimensions, "past", date);
  if (statistic.comparison) {
    append_block(rows, comparison_sources, *statistic.comparison, dimensions, "comparison", date);
  }
  return rows;
}

}  // namespace quillon::market
