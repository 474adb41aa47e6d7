#pragma once
// The seller's article catalogue (`known_skus`) and the stock by day, product, size and warehouse
// (`stocks_sizes_offices`): their rows, batch upserts and the period read of the stock table.
//
// Each operation comes in two forms: on the `Database`, taking its lock for the whole run, and on a
// connection whose lock the caller already holds. The upserts open no transaction: the first
// failing row ends the batch with its error and the rows before it stay. The snapshot replacement
// is the one all-or-nothing writer. A failed read returns no rows. `seller_id` is never bound: new rows take seller 1, updated rows keep theirs.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/db/database.h"
#include "core/json/fwd.h"
#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"

namespace quillon::analytics {

struct KnownSkuRow {
  std::int64_t nm_id = 0;
  std::string product_name;
  std::string subject_name;
  std::string brand_name;
  std::string vendor_code;
  std::string updated_at;  // as the caller formats it

  bool operator==(const KnownSkuRow&) const = default;
  static const json::RecordTable& json_table();
};

// The 36 columns of `stocks_sizes_offices` in table order: the size's figures, then the same
// figures in this one warehouse (`_office`), where -1 means not available and is kept as it is,
// then which record of the size and office it is (market::SizeOfficeKind), which part of the row's
// key though no answer of a command carries it.
struct StockSizeOfficeRow {
  std::string date;
  std::int64_t nm_id = 0;
  std::string product_name;
  std::string brand_name;
  std::string size_name;
  std::int64_t chrt_id = 0;
  std::string region_name;
  std::int64_t office_id = 0;
  std::string office_name;
  std::int64_t orders_count = 0;
  double orders_sum = 0;
  std::int64_t buyout_count = 0;
  double buyout_sum = 0;
  double buyout_percent = 0;
  std::int64_t stock_count = 0;
  double stock_sum = 0;
  std::int64_t sale_rate_days = 0;
  std::int64_t avg_stock_turnover_days = 0;
  double lost_orders_count = 0;
  double lost_buyouts_count = 0;
  double avg_orders = 0;
  std::int64_t to_client_count = 0;
  std::int64_t orders_count_office = 0;
  double orders_sum_office = 0;
  std::int64_t buyout_count_office = 0;
  double buyout_sum_office = 0;
  double buyout_percent_office = 0;
  std::int64_t stock_count_office = 0;
  double stock_sum_office = 0;
  std::int64_t sale_rate_days_office = 0;
  std::int64_t avg_stock_turnover_days_office = 0;
  double lost_orders_count_office = 0;
  double lost_buyouts_count_office = 0;
  double avg_orders_office = 0;
  std::int64_t to_client_count_office = 0;
  std::int64_t row_kind = 0;

  bool operator==(const StockSizeOfficeRow&) const = default;
  static const json::RecordTable& json_table();
};

// Upserts on `nm_id`, replacing the five other columns; returns the number of rows given.
std::expected<std::size_t, sqlite::Error> upsert_known_sku(sqlite::Connection& connection,
                                                           std::span<const KnownSkuRow> rows);
std::expected<std::size_t, sqlite::Error> upsert_known_sku(db::Database& database, std::span<const KnownSkuRow> rows);

// Upserts on (date, nm_id, chrt_id, office_id, row_kind), replacing the 31 other columns.
std::expected<void, sqlite::Error> upsert_stock_size_office(sqlite::Connection& connection,
                                                            std::span<const StockSizeOfficeRow> rows);
std::expected<void, sqlite::Error> upsert_stock_size_office(db::Database& database,
                                                            std::span<const StockSizeOfficeRow> rows);

// The rows dated `date_from` to `date_to` (both included, compared as text), ordered by date,
// nm_id, chrt_id, office_id, row_kind.
std::expected<std::vector<StockSizeOfficeRow>, sqlite::Error> list_stocks_sizes_offices(
    sqlite::Connection& connection, std::string_view date_from, std::string_view date_to);
std::expected<std::vector<StockSizeOfficeRow>, sqlite::Error> list_stocks_sizes_offices(
    db::Database& database, std::string_view date_from, std::string_view date_to);

// Replaces the rows dated `date` (every seller's) with `rows`, all or nothing: in one deferred
// transaction, or in a savepoint inside the caller's. Rows of other dates stay. Rows are inserted
// without a conflict clause, so two rows of one key fail it. Returns the number of rows written.
std::expected<std::size_t, sqlite::Error> replace_stocks_sizes_offices(sqlite::Connection& connection,
                                                                       std::string_view date,
                                                                       std::span<const StockSizeOfficeRow> rows);
std::expected<std::size_t, sqlite::Error> replace_stocks_sizes_offices(db::Database& database, std::string_view date,
                                                                       std::span<const StockSizeOfficeRow> rows);

}  // namespace quillon::analytics
