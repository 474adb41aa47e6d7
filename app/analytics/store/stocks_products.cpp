/*
 * Stores the daily product snapshots that stock planning later reads. A row has 20 fields, but
 * only the leading stored ones reach the table; the computed ones are cut off before binding.
 * `SellerColumn` shapes both the statement and the parameters, so that an optional seller is added
 * to the two together or to neither.
 */
#include "app/analytics/store/stocks_products.h"

#include <vector>

#include <fmt/format.h>

#include "core/sqlite/record_params.h"
#include "app/analytics/store/seller_column.h"
#include "app/db/run_statement.h"
#include "core/json/record.h"

namespace quillon::analytics {

const json::RecordTable& StockPlanRow::json_table() {
  using namespace json::fields;
  using Row = StockPlanRow;
  // The 13 stored fields must stay first and in the order of the insert's columns, because
  // `stored_params` cuts by position. A new computed field belongs after them.
  static const json::RecordTable table{"StockPlanRow", {
      field<&Row::date>("date"),
      field<&Row::nm_id>("nm_id"),
      field<&Row::product_name>("product_name"),
      field<&Row::subject_name>("subject_name"),
      field<&Row::brand_name>("brand_name"),
      field<&Row::vendor_code>("vendor_code"),
      field<&Row::stock_count>("stock_count"),
      field<&Row::stock_sum>("stock_sum"),
      field<&Row::orders_count>("orders_count"),
      field<&Row::orders_sum>("orders_sum"),
      field<&Row::buyout_count>("buyout_count"),
      field<&Row::buyout_sum>("buyout_sum"),
      field<&Row::buyout_percent>("buyout_percent"),
      field<&Row::orders_per_day>("orders_per_day"),
      field<&Row::days_left>("days_left"),
      field<&Row::days_till_order>("days_till_order"),
      field<&Row::supply_plan>("supply_plan"),
      field<&Row::buyout_rate_30d>("buyout_rate_30d", optional),
      field<&Row::adjusted_orders_per_day>("adjusted_orders_per_day"),
      field<&Row::return_processing_days>("return_processing_days"),
  }};
  return table;
}

namespace {

// With a seller the column list ends in `seller_id` and the values in ?14, the position after the
// 13 stored fields; without one both additions are empty. The update part leaves `seller_id` out,
// so a row that already exists for the day and product keeps the seller it has.
std::string upsert_sql(const SellerColumn& seller) {
  return fmt::format(
      "INSERT INTO stocks_products (date, nm_id, product_name, subject_name, brand_name, vendor_code, stock_count, "
      "stock_sum, orders_count, orders_sum, buyout_count, buyout_sum, buyout_percent{}) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13{}) "
      "ON CONFLICT(date, nm_id) DO UPDATE SET product_name = excluded.product_name, "
      "subject_name = excluded.subject_name, brand_name = excluded.brand_name, vendor_code = excluded.vendor_code, "
      "stock_count = excluded.stock_count, stock_sum = excluded.stock_sum, orders_count = excluded.orders_count, "
      "orders_sum = excluded.orders_sum, buyout_count = excluded.buyout_count, buyout_sum = excluded.buyout_sum, "
      "buyout_percent = excluded.buyout_percent",
      seller.column(), seller.placeholder(stock_plan_stored_fields + 1));
}

std::vector<sqlite::Param> stored_params(const StockPlanRow& row) {
  auto params = sqlite::record_params(row);
  // Drops the seven computed values, 20 down to 13. They have no placeholder in the statement, and
  // a seller appended after them would be the 21st parameter instead of the 14th.
  params.erase(params.begin() + stock_plan_stored_fields, params.end());
  return params;
}

}  // namespace

std::expected<void, sqlite::Error> upsert_stocks_products(sqlite::Connection& connection,
                                                          std::span<const StockPlanRow> rows,
                                                          std::optional<std::int64_t> seller_id) {
  const SellerColumn seller{seller_id};
  // The statement and each row's parameters come from the same `seller`, which keeps their counts
  // equal: 14 with a seller, 13 without. No transaction is opened here, so a caller that needs the
  // whole batch or nothing must hold one.
  return db::run_for_each(connection, upsert_sql(seller), rows,
                          [&](const StockPlanRow& row) { return seller.bound(stored_params(row)); });
}

std::expected<void, sqlite::Error> upsert_stocks_products(db::Database& database, std::span<const StockPlanRow> rows,
                                                          std::optional<std::int64_t> seller_id) {
  return database.with_connection(
      [&](sqlite::Connection& connection) { return upsert_stocks_products(connection, rows, seller_id); });
}

}  // namespace quillon::analytics
