/*
 * Reads the stored figures that realtime estimates build on: buyout rates by weekday, cost price
 * history, named constants and recent sums per product. The work is done on a
 * `sqlite::Connection`; the `db::Database` overloads run the same read inside `with_connection`.
 * Rows become structs through their JSON record tables, whose field order has to follow the select
 * lists. Most reads hand on the SQLite error, but the constants turn it into no value.
 */
#include "app/analytics/reads/realtime_inputs.h"

#include <algorithm>
#include <utility>

#include "app/analytics/rows/order_geo_rows.h"
#include "core/json/record.h"
#include "core/sqlite/record_row.h"

namespace quillon::analytics {

// Also the reading order for `unit_economics_sql`: its sums carry no column names, so a field
// moved here without its column would take another metric's figure.
const json::RecordTable& UnitEconomicsSumRow::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"UnitEconomicsSumRow", {
      field<&UnitEconomicsSumRow::product_id>("product_id"),
      field<&UnitEconomicsSumRow::buyouts_rub>("buyouts_rub"),
      field<&UnitEconomicsSumRow::buyouts_units>("buyouts_units"),
      field<&UnitEconomicsSumRow::commission_rub>("commission_rub"),
      field<&UnitEconomicsSumRow::logistics_rub>("logistics_rub"),
      field<&UnitEconomicsSumRow::storage_rub>("storage_rub"),
      field<&UnitEconomicsSumRow::ad_spend_rub>("ad_spend_rub"),
  }};
  return table;
}

const json::RecordTable& SkuTodayRow::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"SkuTodayRow", {
      field<&SkuTodayRow::nm_id>("nm_id"),
      field<&SkuTodayRow::product_name>("product_name"),
      field<&SkuTodayRow::orders>("orders"),
      field<&SkuTodayRow::value_rub>("value_rub"),
      field<&SkuTodayRow::buyout_rate_used>("buyout_rate_used"),
      field<&SkuTodayRow::buyout_rate_source>("buyout_rate_source"),
  }};
  return table;
}

namespace {

// Bought-out and ordered units: B and O of the weekday rate.
struct WeekdayUnits {
  // Both stay 0 when the window has no matching rows, as the queries turn a NULL sum into 0.0.
  double bought_out = 0;
  double ordered = 0;

  // Bought-out units come first, as in both unit queries; swapped, the rate would be turned upside
  // down.
  static const json::RecordTable& json_table() {
    using namespace json::fields;
    static const json::RecordTable table{"WeekdayUnits", {
        field<&WeekdayUnits::bought_out>("bought_out"),
        field<&WeekdayUnits::ordered>("ordered"),
    }};
    return table;
  }
};

// The window starts ?3 days before SQLite's current UTC date, that day included, and has no upper
// bound. With 28 days, today's weekday is met on five dates (today and 7, 14, 21 and 28 days ago),
// any other weekday on four. A date SQLite cannot read has a NULL weekday and drops out.
constexpr std::string_view sku_units_sql =
    "SELECT COALESCE(SUM(CASE WHEN metric = 'выкупы_шт' THEN value END), 0.0), "
    "COALESCE(SUM(CASE WHEN metric = 'заказы_шт' THEN value END), 0.0) "
    "FROM normalized_metrics WHERE metric IN ('выкупы_шт', 'заказы_шт') "
    "AND product_id = ?1 AND CAST(strftime('%w', date) AS INTEGER) = ?2 "
    "AND date >= date('now', '-' || ?3 || ' days')";

// The same sums without the product condition, so rows of any `product_id` count. The weekday and
// the days move up to ?1 and ?2, which the caller's parameter list has to follow.
constexpr std::string_view account_units_sql =
    "SELECT COALESCE(SUM(CASE WHEN metric = 'выкупы_шт' THEN value END), 0.0), "
    "COALESCE(SUM(CASE WHEN metric = 'заказы_шт' THEN value END), 0.0) "
    "FROM normalized_metrics WHERE metric IN ('выкупы_шт', 'заказы_шт') "
    "AND CAST(strftime('%w', date) AS INTEGER) = ?1 AND date >= date('now', '-' || ?2 || ' days')";

// The order by date within a product is what keeps each history ascending, since
// `list_cost_price_history` only appends.
constexpr std::string_view cost_price_sql =
    "SELECT nm_id, date, value FROM product_attributes WHERE attribute_key = 'cost_price' ORDER BY nm_id, date ASC";

constexpr std::string_view constant_sql = "SELECT value FROM global_constants WHERE key = ?1";

// The unary + keeps the planner on the date index: the window is a few days of a long table, which
// the product index would read whole.
constexpr std::string_view unit_economics_sql =
    "SELECT product_id, "
    "COALESCE(SUM(CASE WHEN metric = 'выкупы_руб' THEN value END), 0.0), "
    "COALESCE(SUM(CASE WHEN metric = 'выкупы_шт' THEN value END), 0.0), "
    "COALESCE(SUM(CASE WHEN metric = 'комиссия_факт_руб' THEN value END), 0.0), "
    "COALESCE(SUM(CASE WHEN metric = 'логистика_общая_руб' THEN value END), 0.0), "
    "COALESCE(SUM(CASE WHEN metric = 'хранение_руб' THEN value END), 0.0), "
    "COALESCE(SUM(CASE WHEN metric = 'затраты_рекламу_руб' THEN value END), 0.0) "
    "FROM normalized_metrics "
    "WHERE +product_id > 0 AND metric IN ('выкупы_руб', 'выкупы_шт', 'комиссия_факт_руб', 'логистика_общая_руб', "
    "'хранение_руб', 'затраты_рекламу_руб') AND date >= date('now', '-' || ?1 || ' days') "
    "GROUP BY +product_id";

constexpr std::uint32_t days_per_week = 7;

// Zero weeks count as one, so the window is never shorter than 7 days; 4 weeks give 28. The cast
// comes before the product, which therefore cannot overflow 32 bits.
std::int64_t weeks_in_days(std::uint32_t weeks) {
  return static_cast<std::int64_t>(std::max<std::uint32_t>(weeks, 1)) * days_per_week;
}

// Too little history gives no rate: a product needs five ordered units, the account any above zero.
bool enough_for_product(double ordered) { return ordered >= 5; }
// Being above zero is also what keeps `rate_of` from dividing by zero.
bool enough_for_account(double ordered) { return ordered > 0; }

// Turns the two sums into a rate from 0 to 1, and keeps a failed read apart from a history too
// short to judge, which is a success without a value.
std::expected<std::optional<double>, sqlite::Error> rate_of(std::expected<WeekdayUnits, sqlite::Error> units,
                                                            bool (*enough)(double ordered)) {
  if (!units) return std::unexpected(std::move(units.error()));
  if (!enough(units->ordered)) return std::optional<double>();
  // Buyouts of the window may belong to orders placed before it, so the quotient can pass 1: 6
  // bought out of 5 ordered is 1.2, returned as 1.0. A negative sum of buyouts gives 0.
  return std::clamp(units->bought_out / units->ordered, 0.0, 1.0);
}

// One row of `cost_price_sql`, fields in its column order. The product id is needed only for
// grouping and becomes the key of the history.
struct CostPriceRow {
  std::int64_t nm_id = 0;
  std::string date;
  double value = 0;

  static const json::RecordTable& json_table() {
    using namespace json::fields;
    static const json::RecordTable table{"CostPriceRow", {
        field<&CostPriceRow::nm_id>("nm_id"),
        field<&CostPriceRow::date>("date"),
        field<&CostPriceRow::value>("value"),
    }};
    return table;
  }
};

// Keeps the error, so that the `db::Database` overload can pass the result through
// `with_connection` before it is dropped.
std::expected<double, sqlite::Error> read_constant(sqlite::Connection& connection, std::string_view key) {
  return connection.query_one(constant_sql, {key}, sqlite::first_column<double>);
}

// Any failure becomes none, so callers cannot tell a constant that is not set from a read that
// went wrong.
std::optional<double> value_or_none(const std::expected<double, sqlite::Error>& value) {
  if (!value) return std::nullopt;
  return *value;
}

}  // namespace

// `weekday` is SQLite's number, 0 for Sunday to 6 for Saturday. A 7 matches no date, so both sums
// are 0 and the answer is none rather than an error.
std::expected<std::optional<double>, sqlite::Error> sum_units_for_weekday_by_sku(sqlite::Connection& connection,
                                                                                 std::int64_t product_id,
                                                                                 int weekday, std::uint32_t weeks) {
  return rate_of(connection.query_one(sku_units_sql, {product_id, weekday, weeks_in_days(weeks)},
                                      sqlite::read_record<WeekdayUnits>),
                 enough_for_product);
}

std::expected<std::optional<double>, sqlite::Error> sum_units_for_weekday_by_sku(db::Database& database,
                                                                                 std::int64_t product_id,
                                                                                 int weekday, std::uint32_t weeks) {
  return database.with_connection([&](sqlite::Connection& connection) {
    return sum_units_for_weekday_by_sku(connection, product_id, weekday, weeks);
  });
}

// The rate of the whole account for the weekday, with the lower threshold: a single ordered unit
// is enough, where a product needs five.
std::expected<std::optional<double>, sqlite::Error> sum_units_for_weekday(sqlite::Connection& connection,
                                                                          int weekday, std::uint32_t weeks) {
  return rate_of(
      connection.query_one(account_units_sql, {weekday, weeks_in_days(weeks)}, sqlite::read_record<WeekdayUnits>),
      enough_for_account);
}

std::expected<std::optional<double>, sqlite::Error> sum_units_for_weekday(db::Database& database, int weekday,
                                                                          std::uint32_t weeks) {
  return database.with_connection(
      [&](sqlite::Connection& connection) { return sum_units_for_weekday(connection, weekday, weeks); });
}

std::expected<CostPriceHistory, sqlite::Error> list_cost_price_history(sqlite::Connection& connection) {
  auto rows = connection.query_rows(cost_price_sql, {}, sqlite::read_record<CostPriceRow>);
  if (!rows) return std::unexpected(std::move(rows.error()));
  CostPriceHistory history;
  // Rows come sorted by product and date, so appending leaves each product's prices oldest first.
  // The date text is moved out, as the rows are not used again.
  for (CostPriceRow& row : *rows) history[row.nm_id].push_back({std::move(row.date), row.value});
  return history;
}

std::expected<CostPriceHistory, sqlite::Error> list_cost_price_history(db::Database& database) {
  return database.with_connection([](sqlite::Connection& connection) { return list_cost_price_history(connection); });
}

std::optional<double> get_constant_value(sqlite::Connection& connection, std::string_view key) {
  return value_or_none(read_constant(connection, key));
}

std::optional<double> get_constant_value(db::Database& database, std::string_view key) {
  // Only the read runs inside `with_connection`; a failure of the call itself also ends as none.
  return value_or_none(
      database.with_connection([&](sqlite::Connection& connection) { return read_constant(connection, key); }));
}

// Zero days are read as one, which covers yesterday and today, as the starting day is included. A
// product with some of the six metrics gets 0.0 for the others; one with none of them has no row
// at all.
std::expected<std::vector<UnitEconomicsSumRow>, sqlite::Error> sum_unit_economics_by_sku(
    sqlite::Connection& connection, std::uint32_t days) {
  return connection.query_rows(unit_economics_sql, {std::max<std::uint32_t>(days, 1)},
                               sqlite::read_record<UnitEconomicsSumRow>);
}

std::expected<std::vector<UnitEconomicsSumRow>, sqlite::Error> sum_unit_economics_by_sku(db::Database& database,
                                                                                         std::uint32_t days) {
  return database.with_connection(
      [&](sqlite::Connection& connection) { return sum_unit_economics_by_sku(connection, days); });
}

// The view points at a string literal, so it stays valid for the whole run of the program.
std::string_view unit_economics_statement() { return unit_economics_sql; }

// Copies the matching orders in their given order, repeated ones included; the result does not
// depend on the span afterwards. The day comes from the caller, unlike in the queries above, which
// take SQLite's own.
std::vector<RealtimeOrder> select_today_orders(std::span<const RealtimeOrder> orders, std::string_view today) {
  std::vector<RealtimeOrder> selected;
  for (const RealtimeOrder& order : orders) {
    if (is_of_day(order.date_time, today)) selected.push_back(order);
  }
  return selected;
}

}  // namespace quillon::analytics
