#pragma once
// The weighted means' parts read from the rows of `normalized_metrics` themselves. A build of the
// kept cells reads them, and so do the reads that the cells do not answer.

#include <algorithm>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "app/analytics/store/metric_sums/stored_metric_row.h"
#include "app/analytics/store/metric_sums/weighted_pairs.h"
#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"

namespace quillon::analytics {

// Visits each product-day's parts among the rows that `condition` selects (a WHERE fragment over
// `params`, numbered from ?1): visit(date, product, pair index, part). Only the pairs' metrics are
// read; the rows of a product-day come together in the order of the table's key.
template <class Visit>
std::expected<void, sqlite::Error> visit_weighted_parts(sqlite::Connection& connection, std::string_view condition,
                                                        std::vector<sqlite::Param> params, Visit&& visit) {
  std::vector<std::string_view> metrics;
  for (const WeightedPair& pair : weighted_pairs) {
    for (std::string_view metric : {pair.weight_metric, pair.value_metric}) {
      if (std::ranges::find(metrics, metric) == metrics.end()) metrics.push_back(metric);
    }
  }
  std::string listed;
  for (std::string_view metric : metrics) {
    params.emplace_back(metric);
    listed += fmt::format("{}?{}", listed.empty() ? "" : ", ", params.size());
  }
  const std::string sql = fmt::format(
      "SELECT date, product_id, metric, value FROM normalized_metrics WHERE {} AND metric IN ({}) "
      "ORDER BY date, product_id",
      condition, listed);
  std::string date;
  std::int64_t day_product = 0;
  PairValues values;
  const auto close_day = [&] {
    values.take_parts([&](std::size_t pair, const WeightedPart& part) { visit(date, day_product, pair, part); });
  };
  auto read = connection.visit_rows(sql, std::span<const sqlite::Param>(params), read_stored_metric_row,
                                    [&](const StoredMetricRow& row) {
                                      if (row.date != date || row.product != day_product) {
                                        close_day();
                                        date = row.date;
                                        day_product = row.product;
                                      }
                                      values.note(row.metric, row.value);
                                    });
  if (!read) return read;
  close_day();
  return {};
}

}  // namespace quillon::analytics
