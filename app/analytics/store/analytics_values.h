#pragma once
// The sales-funnel values (`analytics`, one row per fetch day, business day, product, period and
// metric): the batch upsert and the read of each business day as it stood at its latest fetch.
//
// Both come in two forms: on the `Database`, taking its lock for the whole run, and on a connection
// whose lock the caller already holds. The upsert opens no transaction: the first failing row ends
// the batch with its error and the rows before it stay. A failed read returns no rows. Without a
// seller the upsert's rows take the `seller_id` column's default; the read covers every seller.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/db/database.h"
#include "core/json/fwd.h"
#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"

namespace quillon::analytics {

struct AnalyticsRow {
  std::string date;           // the day the value was fetched
  std::string business_date;  // the day the value describes
  std::int64_t nm_id = 0;
  std::string brand;
  std::string vendor_code;
  std::string subject_name;
  std::int64_t subject_id = 0;
  std::string period = "selected";  // the funnel's "selected", "past" or "comparison"; the stock report's "stocks"
  std::string metric;
  double value = 0;

  bool operator==(const AnalyticsRow&) const = default;
  static const json::RecordTable& json_table();
};

// Upserts on (date, business_date, nm_id, period, metric), replacing value, brand, vendor_code,
// subject_name and subject_id.
std::expected<void, sqlite::Error> upsert_analytics_value(sqlite::Connection& connection,
                                                          std::span<const AnalyticsRow> rows,
                                                          std::optional<std::int64_t> seller_id = std::nullopt);
std::expected<void, sqlite::Error> upsert_analytics_value(db::Database& database, std::span<const AnalyticsRow> rows,
                                                          std::optional<std::int64_t> seller_id = std::nullopt);

// For each (business_date, nm_id, period, metric) whose business day lies in [date_from, date_to],
// the row of its latest fetch day; ordered by business_date, nm_id, period, metric.
std::expected<std::vector<AnalyticsRow>, sqlite::Error> list_latest_analytics(sqlite::Connection& connection,
                                                                              std::string_view date_from,
                                                                              std::string_view date_to);
std::expected<std::vector<AnalyticsRow>, sqlite::Error> list_latest_analytics(db::Database& database,
                                                                              std::string_view date_from,
                                                                              std::string_view date_to);

// The statement of list_latest_analytics, for the benchmark's baseline.
std::string_view latest_analytics_statement();

}  // namespace quillon::analytics
