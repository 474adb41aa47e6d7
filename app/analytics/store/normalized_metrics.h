#pragma once
// The normalised metric table (`normalized_metrics`, one value per day, product and metric key):
// its batch upsert, the listing of a period, the dashboard's SKU list and the table's date range,
// and the JSON results that the dashboard load and the balance command send to the interface.
//
// Each operation comes in two forms: on the `Database`, taking its lock for the whole run, and on a
// connection whose lock the caller already holds (possibly inside its own transaction). Only the
// upsert opens a transaction (a savepoint), which its rows and the sums kept of them commit in
// (metric_sums/rows_change.h). Storage errors are returned unchanged; a failed read returns no
// rows. `seller_id` is neither written nor filtered: new rows take seller 1, updated rows keep
// theirs.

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
#include "market/records/normalized_metric_row.h"

namespace quillon::analytics {

using market::NormalizedMetricRow;

// One product of the dashboard's product picker.
struct DashboardSku {
  std::int64_t nm_id = 0;
  std::string name;

  bool operator==(const DashboardSku&) const = default;
  static const json::RecordTable& json_table();
};

// The first and last day of the whole table; both empty when it holds no rows.
struct DashboardDateRange {
  std::string min;
  std::string max;

  bool operator==(const DashboardDateRange&) const = default;
  static const json::RecordTable& json_table();
};

// The result of the dashboard load.
struct DashboardData {
  std::vector<NormalizedMetricRow> normalized_metrics;
  std::vector<DashboardSku> unique_skus;
  DashboardDateRange date_range;

  static const json::RecordTable& json_table();
};

// The seller's balance as the finance API reports it.
struct AccountBalanceResponse {
  std::string currency;
  std::optional<double> current;  // none when the answer gives none: not known, written as null
  std::optional<double> for_withdraw;  // the same
  // Set only on a balance answered from memory (the marketplace's limit had no room): when it was
  // fetched, so that the seller sees how old the figure is.
  std::optional<std::string> fetched_at;

  static const json::RecordTable& json_table();
};

// Upserts on (date, product_id, metric), in list order, in one savepoint with the kept sums: a
// repeated key replaces name, value, unit and source and keeps `id` and `seller_id`. The first
// failing row ends the batch with its error and the rows before it stay, with their sums; a NaN
// value fails on the NOT NULL rule.
std::expected<void, sqlite::Error> insert_normalized_metric(sqlite::Connection& connection,
                                                            std::span<const NormalizedMetricRow> rows);
std::expected<void, sqlite::Error> insert_normalized_metric(db::Database& database,
                                                            std::span<const NormalizedMetricRow> rows);

// The rows dated `date_from` to `date_to` (both included, compared as text), of one product when
// given (0: the account rows), else of every product and the account; ordered by date, product,
// metric. A value stored as an integer reads as a real; any other type fails the whole read.
std::expected<std::vector<NormalizedMetricRow>, sqlite::Error> list_normalized_metrics(
    sqlite::Connection& connection, std::string_view date_from, std::string_view date_to,
    std::optional<std::int64_t> product);
std::expected<std::vector<NormalizedMetricRow>, sqlite::Error> list_normalized_metrics(
    db::Database& database, std::string_view date_from, std::string_view date_to,
    std::optional<std::int64_t> product);

// The same rows counted, but no further than `limit`: answers min(count, limit), reading at most
// `limit` index entries.
std::expected<std::size_t, sqlite::Error> count_normalized_metrics_up_to(sqlite::Connection& connection,
                                                                        std::string_view date_from,
                                                                        std::string_view date_to,
                                                                        std::optional<std::int64_t> product,
                                                                        std::size_t limit);

// Where a page of the listing ends: its last row's key.
struct MetricRowKey {
  std::string date;
  std::int64_t product_id = 0;
  std::string metric;
};

// The listing's rows that follow `after` (all from the first when none), at most `page` of them, in
// the listing's order; the pages read one after another hold the listing's rows once each.
std::expected<std::vector<NormalizedMetricRow>, sqlite::Error> list_normalized_metrics_page(
    sqlite::Connection& connection, std::string_view date_from, std::string_view date_to,
    std::optional<std::int64_t> product, const std::optional<MetricRowKey>& after, std::size_t page);

// Every product id above 0 of the metric rows or of `known_skus`, named by its `known_skus` row
// when it has one (even an empty name), else by its greatest non-empty metric-row name, else "";
// ordered by name (byte order), then id.
std::expected<std::vector<DashboardSku>, sqlite::Error> list_dashboard_skus(sqlite::Connection& connection);
std::expected<std::vector<DashboardSku>, sqlite::Error> list_dashboard_skus(db::Database& database);

std::expected<DashboardDateRange, sqlite::Error> get_metrics_date_range(sqlite::Connection& connection);
std::expected<DashboardDateRange, sqlite::Error> get_metrics_date_range(db::Database& database);

// Compact JSON; numbers that are not finite are written null.
std::string serialize_dashboard_data(const DashboardData& data);
std::string serialize_account_balance_response(const AccountBalanceResponse& balance);

}  // namespace quillon::analytics
