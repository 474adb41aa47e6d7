#pragma once
// The two order tables: `orders` (bought-out sales of the realization report, replaced day by day)
// and `orders_geo` (the statistics API's orders with the buyer's geography, replaced over a range
// of days). Their order ids are written differently and never matched between the two.
//
// Each replacement deletes and writes in one deferred transaction, or in a savepoint inside the
// caller's transaction: a failing row returns its error and leaves the old rows as they were. Both
// come in two forms: on the `Database`, taking its lock for the whole run, and on a connection whose
// lock the caller already holds. With a seller the rows are written as its rows and the deletes
// cover its rows only; without one they are written under the column's default and the deletes
// cover every seller.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/db/database.h"
#include "core/json/fwd.h"
#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"

namespace quillon::analytics {

struct OrderRow {
  std::string date;
  std::int64_t nm_id = 0;
  std::string product_name;
  std::int64_t quantity = 0;
  double total_price = 0;
  std::string warehouse;
  std::string region;
  std::string category;
  std::string subject;
  std::string brand;
  std::string barcode;
  std::string order_type;
  std::string cancel_dt;  // may be empty
  bool is_cancel = false;

  bool operator==(const OrderRow&) const = default;
  static const json::RecordTable& json_table();
};

struct OrderGeoRow {
  std::string date;
  std::int64_t nm_id = 0;
  std::string srid;  // the row's key: an order without one has no row (map_orders_geo_row)
  double total_price = 0;
  bool is_cancel = false;
  std::string warehouse;
  std::string country_name;
  std::string oblast_okrug_name;
  std::string region_name;

  bool operator==(const OrderGeoRow&) const = default;
  static const json::RecordTable& json_table();
};

// Deletes the rows dated `day`, then inserts `rows` as new rows (whatever their own dates).
std::expected<void, sqlite::Error> replace_orders_for_date(sqlite::Connection& connection, std::string_view day,
                                                           std::span<const OrderRow> rows,
                                                           std::optional<std::int64_t> seller_id = std::nullopt);
std::expected<void, sqlite::Error> replace_orders_for_date(db::Database& database, std::string_view day,
                                                           std::span<const OrderRow> rows,
                                                           std::optional<std::int64_t> seller_id = std::nullopt);

// Deletes the rows dated `date_from` to `date_to` (both included), then upserts `rows` on `srid`:
// a stored srid, even of a day outside the range, is moved to the new values. Returns the number of
// rows written.
std::expected<std::int64_t, sqlite::Error> replace_orders_geo_range(sqlite::Connection& connection,
                                                                    std::string_view date_from,
                                                                    std::string_view date_to,
                                                                    std::span<const OrderGeoRow> rows,
                                                                    std::optional<std::int64_t> seller_id = std::nullopt);
std::expected<std::int64_t, sqlite::Error> replace_orders_geo_range(db::Database& database,
                                                                    std::string_view date_from,
                                                                    std::string_view date_to,
                                                                    std::span<const OrderGeoRow> rows,
                                                                    std::optional<std::int64_t> seller_id = std::nullopt);

}  // namespace quillon::analytics
