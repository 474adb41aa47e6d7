/*
 * Turns ordered maps of amounts into normalized metric rows. The storage and acceptance builders
 * differ only in the metric they hand to two shared loops, one for a single day's SKUs and one for
 * keys of day and SKU. Advertising spend has its own loop because its map is keyed by day alone.
 * Every row is filled by one helper, which fixes the unit to roubles.
 */
#include "app/analytics/rows/metric_builders.h"

namespace quillon::analytics {
namespace {

using market::NormalizedMetricRow;

// Name and source tag travel as one value, so a builder cannot pair a metric with the source of
// another.
struct MetricKind {
  std::string_view metric;
  std::string_view source;
};

constexpr MetricKind storage{"хранение_детализация_руб", "api_storage"};
constexpr MetricKind acceptance{"приёмка_детализация_руб", "api_acceptance"};
constexpr MetricKind ad_spend{"затраты_рекламу_факт_руб", "api_ad_spend"};

// The fields are set by position, so this order must follow the record's declaration. The views
// are copied, and the row does not depend on the caller's buffers.
NormalizedMetricRow metric_row(const MetricKind& kind, std::string_view day, std::int64_t product_id,
                               std::string_view product_name, double amount) {
  return NormalizedMetricRow{std::string(day),         product_id, std::string(product_name), std::string(kind.metric),
                             amount,                   "руб",      std::string(kind.source)};
}

std::vector<NormalizedMetricRow> rows_for_day(const MetricKind& kind, std::string_view day,
                                              const AmountBySku& amounts) {
  std::vector<NormalizedMetricRow> rows;
  rows.reserve(amounts.size());
  for (const auto& [sku, amount] : amounts) rows.push_back(metric_row(kind, day, sku, "", amount));
  return rows;
}

std::vector<NormalizedMetricRow> rows_for_chunk(const MetricKind& kind, const AmountByDayAndSku& amounts) {
  std::vector<NormalizedMetricRow> rows;
  rows.reserve(amounts.size());
  // The key is (day, SKU), and the map sorts by day first, so the rows of one day come out
  // together.
  for (const auto& [key, amount] : amounts) rows.push_back(metric_row(kind, key.first, key.second, "", amount));
  return rows;
}

}  // namespace

std::vector<NormalizedMetricRow> storage_rows_for_day(std::string_view day, const AmountBySku& amounts) {
  return rows_for_day(storage, day, amounts);
}

std::vector<NormalizedMetricRow> acceptance_rows_for_day(std::string_view day, const AmountBySku& amounts) {
  return rows_for_day(acceptance, day, amounts);
}

std::vector<NormalizedMetricRow> storage_rows_for_chunk(const AmountByDayAndSku& amounts) {
  return rows_for_chunk(storage, amounts);
}

std::vector<NormalizedMetricRow> acceptance_rows_for_chunk(const AmountByDayAndSku& amounts) {
  return rows_for_chunk(acceptance, amounts);
}

std::vector<NormalizedMetricRow> ad_spend_rows_for_chunk(const AmountByDay& amounts) {
  std::vector<NormalizedMetricRow> rows;
  rows.reserve(amounts.size());
  for (const auto& [day, amount] : amounts) rows.push_back(metric_row(ad_spend, day, 0, "Все кампании", amount));
  return rows;
}

}  // namespace quillon::analytics
