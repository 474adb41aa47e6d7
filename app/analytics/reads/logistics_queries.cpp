/*
 * Runs the fixed SQL behind the logistics figures and hands the rows back as records, maps or
 * pooled lists; the first storage error ends an operation and is returned in place of its result.
 * The overloads on a connection hold the logic, and those on the Database run it inside
 * with_connection, except that the logistics charges are read there in monthly steps into one
 * result. Order routes and charges hold views into a text pool that travels in the same struct, so
 * their rows are usable only while that pool lives. The localization index is the one thing
 * written here.
 */
#include "app/analytics/reads/logistics_queries.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <tuple>
#include <span>
#include <utility>

#include <fmt/format.h>

#include "app/analytics/reads/data_page/period_steps.h"
#include "app/db/schema/row_counts_tables.h"
#include "core/sqlite/kept_text.h"
#include "core/sqlite/record_params.h"
#include "core/console.h"
#include "core/json/record.h"
#include "core/sqlite/record_row.h"

namespace quillon::analytics {

const json::RecordTable& LocalizationHistoryRow::json_table() {
  using namespace json::fields;
  // The order of the fields matters: upsert_localization_index drops the first one and binds the
  // rest by position, computed_at as ?1 through source as ?9. Moving a field here without changing
  // localization_upsert_sql would write values into the wrong columns. The table is built on the
  // first call and shared by later ones.
  static const json::RecordTable table{"LocalizationHistoryRow", {
      field<&LocalizationHistoryRow::id>("id"),
      field<&LocalizationHistoryRow::computed_at>("computed_at"),
      field<&LocalizationHistoryRow::computed_for_date>("computed_for_date"),
      field<&LocalizationHistoryRow::seller_id>("seller_id"),
      field<&LocalizationHistoryRow::localization_index>("localization_index"),
      field<&LocalizationHistoryRow::distribution_index>("distribution_index"),
      field<&LocalizationHistoryRow::total_orders>("total_orders"),
      field<&LocalizationHistoryRow::local_orders>("local_orders"),
      field<&LocalizationHistoryRow::exception_orders>("exception_orders"),
      field<&LocalizationHistoryRow::source>("source"),
  }};
  return table;
}

const json::RecordTable& WarehouseDistrictRow::json_table() {
  using namespace json::fields;
  // The fields stand in the order of the columns of active_warehouses_sql, which is read through
  // this table; change the two together.
  static const json::RecordTable table{"WarehouseDistrictRow", {
      field<&WarehouseDistrictRow::office_name>("office_name"),
      field<&WarehouseDistrictRow::federal_district>("federal_district"),
  }};
  return table;
}

const json::RecordTable& WarehouseOrdersRow::json_table() {
  using namespace json::fields;
  // count_orders_by_warehouse fills these rows by hand rather than through this table, so a field
  // added here must be set there as well.
  static const json::RecordTable table{"WarehouseOrdersRow", {
      field<&WarehouseOrdersRow::warehouse>("warehouse"),
      field<&WarehouseOrdersRow::orders>("orders"),
  }};
  return table;
}

const json::RecordTable& SkuOfficeUnitsRow::json_table() {
  using namespace json::fields;
  // Same order as the columns of stock_by_sku_and_office_sql, whose third column is an expression
  // without the alias `units`; keep the two in step.
  static const json::RecordTable table{"SkuOfficeUnitsRow", {
      field<&SkuOfficeUnitsRow::nm_id>("nm_id"),
      field<&SkuOfficeUnitsRow::office_name>("office_name"),
      field<&SkuOfficeUnitsRow::units>("units"),
  }};
  return table;
}

namespace {

// The orders of each day's routes kept at write time, in the order of their key.
constexpr std::string_view kept_routes_sql =
    "SELECT nm_id, warehouse, oblast_okrug_name, orders FROM order_route_days WHERE date >= ?1 AND date <= ?2 "
    "ORDER BY date, nm_id, warehouse, oblast_okrug_name";

// Without them, from the covering index of the orders' routes (idx_og_day_routes), in its order,
// which is that of the kept routes, a row per order.
constexpr std::string_view routes_sql =
    "SELECT nm_id, warehouse, oblast_okrug_name, 1 FROM orders_geo "
    "WHERE date >= ?1 AND date <= ?2 AND is_cancel = 0 AND (country_name = 'Россия' OR country_name = '')";

// A value stored as anything but text reads as NULL, to be skipped.
constexpr std::string_view abc_classes_sql =
    "SELECT nm_id, CASE WHEN typeof(value) = 'text' THEN value END FROM product_attributes "
    "WHERE attribute_key = 'abc_class' ORDER BY nm_id, date ASC";

// Needs no ORDER BY, since the rows go into a map that has no order of its own.
constexpr std::string_view sku_names_sql = "SELECT nm_id, product_name FROM known_skus";

// The conflict target needs a unique index on exactly these three columns, or SQLite refuses the
// statement. A conflict updates the stored row in place, so its id stays the same when a day is
// computed again.
constexpr std::string_view localization_upsert_sql =
    "INSERT INTO localization_index_history (computed_at, computed_for_date, seller_id, localization_index, "
    "distribution_index, total_orders, local_orders, exception_orders, source) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9) "
    "ON CONFLICT(computed_for_date, seller_id, source) DO UPDATE SET computed_at = excluded.computed_at, "
    "localization_index = excluded.localization_index, distribution_index = excluded.distribution_index, "
    "total_orders = excluded.total_orders, local_orders = excluded.local_orders, "
    "exception_orders = excluded.exception_orders";

// Looks the row up by the same three columns that the upsert treats as its key, so it finds the
// row whether that was inserted or updated.
constexpr std::string_view localization_id_sql =
    "SELECT id FROM localization_index_history WHERE computed_for_date = ?1 AND seller_id = ?2 AND source = ?3";

// The bound number is joined into a modifier such as '-7 days'. Run on the 10th of a month with 7,
// it keeps rows from the 3rd on, the 3rd included; with 0 it starts at the current date. There is
// no upper bound, so rows dated later are returned too.
constexpr std::string_view localization_history_sql =
    "SELECT id, computed_at, computed_for_date, seller_id, localization_index, distribution_index, total_orders, "
    "local_orders, exception_orders, source FROM localization_index_history "
    "WHERE computed_for_date >= date('now', '-' || ?1 || ' days') ORDER BY computed_for_date DESC, id DESC";

// A warehouse whose is_active is NULL is left out as well, since the comparison is then not true.
constexpr std::string_view active_warehouses_sql =
    "SELECT office_name, federal_district FROM wb_warehouse_geo WHERE is_active = 1 ORDER BY office_name ASC";

// The charges of days with their orders' districts, kept at write time
// (app/db/schema/charge_districts.h), from their covering index (idx_fr_logistics_charges_day), whose
// WHERE this repeats word for word; the last day is bound as ?2, included or, for a month that
// ends before the period does, left out.
constexpr std::string_view logistics_days_sql =
    "SELECT nm_id, office_name, delivery_rub, order_district FROM financial_reports "
    "WHERE supplier_oper_name = 'Логистика' AND report_type = 1 "
    "AND substr(rr_dt, 1, 10) >= ?1 AND substr(rr_dt, 1, 10) {} ?2";

// Counts above the unsigned 32-bit range saturate instead of failing the read.
constexpr std::string_view latest_product_stock_sql =
    "SELECT nm_id, MIN(stock_count, 4294967295) FROM stocks_products "
    "WHERE date = (SELECT MAX(date) FROM stocks_products) AND stock_count > 0";

// From the covering index of the orders' routes; the few warehouses are counted as the rows come,
// where SQL would sort every row of the period to group them.
constexpr std::string_view warehouse_orders_sql =
    "SELECT warehouse FROM orders_geo WHERE date >= ?1 AND date <= ?2 AND is_cancel = 0 AND warehouse <> ''";

// -1 (not available) is left out by the test > 0. Only the latest date counts: the full
// synchronisation keeps a dated copy per day, which would otherwise add up.
constexpr std::string_view stock_by_sku_and_office_sql =
    "SELECT nm_id, office_name, MIN(SUM(stock_count_office), 4294967295) FROM stocks_sizes_offices "
    "WHERE date = (SELECT MAX(date) FROM stocks_sizes_offices) AND stock_count_office > 0 AND office_name <> '' "
    "GROUP BY nm_id, office_name HAVING SUM(stock_count_office) > 0";

// Hashes a text and the views of one alike, so that a view finds its text without a copy.
struct TextHash {
  using is_transparent = void;
  // Lookup by view needs both this struct's is_transparent and a transparent equality such as
  // std::equal_to<>; without either, finding a std::string_view among std::string keys does not
  // compile.
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// Reads column 0 as the id and column 1 as the value, so a statement used with it must select them
// in that order. With an optional Value a NULL becomes an empty optional, which lets the caller
// tell it from a read error.
template <class Value>
std::expected<std::pair<std::int64_t, Value>, sqlite::Error> id_and_value(const sqlite::Row& row) {
  auto id = row.get<std::int64_t>(0);
  if (!id) return std::unexpected(std::move(id.error()));
  auto value = row.get<Value>(1);
  if (!value) return std::unexpected(std::move(value.error()));
  return std::pair(*id, std::move(*value));
}

// The pairs of `sql` as a map; a later row of one id replaces an earlier one.
template <class Value>
std::expected<std::unordered_map<std::int64_t, Value>, sqlite::Error> read_id_map(sqlite::Connection& connection,
                                                                                  std::string_view sql) {
  // The rows are collected in full before the map is built, so a failure part way through leaves
  // no half-filled map.
  auto rows = connection.query_rows(sql, {}, id_and_value<Value>);
  if (!rows) return std::unexpected(std::move(rows.error()));
  std::unordered_map<std::int64_t, Value> map;
  // insert_or_assign rather than emplace, which would keep the earlier row of a repeated id.
  for (auto& [id, value] : *rows) map.insert_or_assign(id, std::move(value));
  return map;
}

// Adds the charges of the step's days to `charges`.
std::expected<void, sqlite::Error> read_charges(sqlite::Connection& connection, const PeriodStep& step,
                                                LogisticsDeliveries& charges) {
  // SQLite's text for a column lasts only until the statement moves on, so both texts are put in
  // the pool of `charges` and the row holds views of the pooled copies.
  const auto charge_of = [&](const sqlite::Row& row) -> std::expected<LogisticsDeliveryRow, sqlite::Error> {
    auto nm_id = row.get<std::int64_t>(0);
    if (!nm_id) return std::unexpected(std::move(nm_id.error()));
    auto office_name = sqlite::kept_text(row, 1, charges.texts);
    if (!office_name) return std::unexpected(std::move(office_name.error()));
    auto fee = row.get<double>(2);
    if (!fee) return std::unexpected(std::move(fee.error()));
    // A charge without a district is a normal row here, not an error; it is passed on with the
    // optional unset.
    auto district = sqlite::kept_optional_text(row, 3, charges.texts);
    if (!district) return std::unexpected(std::move(district.error()));
    return LogisticsDeliveryRow{*nm_id, *office_name, *fee, *district};
  };
  // A comparison operator cannot be a bound parameter, so it is formatted in, as one of two
  // literals; the dates themselves stay bound. With "<" the charges of the end day are left out of
  // this step.
  const std::string sql = fmt::format(logistics_days_sql, step.end_included ? "<=" : "<");
  // Rows are appended, which lets several steps fill one result. Those pushed before a failure
  // remain in `charges`, so a caller that gets an error must drop it, as both callers here do.
  return connection.visit_rows(sql, {step.first, step.end}, charge_of,
                               [&](const LogisticsDeliveryRow& charge) { charges.rows.push_back(charge); });
}

}  // namespace

std::expected<OrderRoutes, sqlite::Error> list_order_routes(sqlite::Connection& connection, std::string_view date_from,
                                                            std::string_view date_to) {
  OrderRoutes routes;
  // Serves both statements: each yields product, warehouse, district and a count in that order,
  // the count being the literal 1 when a row stands for a single order. Three orders of one route
  // on one day thus come as one row with 3 or as three rows with 1, and a caller must add up
  // `orders` rather than count rows.
  const auto route_of = [&](const sqlite::Row& row) -> std::expected<OrderRouteRow, sqlite::Error> {
    auto nm_id = row.get<std::int64_t>(0);
    if (!nm_id) return std::unexpected(std::move(nm_id.error()));
    auto warehouse = sqlite::kept_text(row, 1, routes.texts);
    if (!warehouse) return std::unexpected(std::move(warehouse.error()));
    auto district = sqlite::kept_text(row, 2, routes.texts);
    if (!district) return std::unexpected(std::move(district.error()));
    auto orders = row.get<std::uint32_t>(3);
    if (!orders) return std::unexpected(std::move(orders.error()));
    return OrderRouteRow{*nm_id, *warehouse, *district, *orders};
  };
  // Decides which statement runs, so it has to be answered before the read. Under the Database
  // form both happen in one with_connection call.
  auto kept = db::schema::row_counts_kept(connection, "order_route_days");
  if (!kept) return std::unexpected(std::move(kept.error()));
  auto read = connection.visit_rows(*kept ? kept_routes_sql : routes_sql, {date_from, date_to}, route_of,
                                    [&](OrderRouteRow& route) { routes.rows.push_back(route); });
  if (!read) return std::unexpected(std::move(read.error()));
  // The pool leaves together with the rows that point into it; copying only `rows` out and
  // dropping the struct would leave their texts dangling.
  return routes;
}

std::expected<OrderRoutes, sqlite::Error> list_order_routes(db::Database& database, std::string_view date_from,
                                                            std::string_view date_to) {
  return database.with_connection(
      [&](sqlite::Connection& connection) { return list_order_routes(connection, date_from, date_to); });
}

std::expected<AbcClasses, sqlite::Error> list_abc_classes(sqlite::Connection& connection) {
  // The optional is what carries the NULL that the statement gives for a value not stored as text;
  // read as a plain string, such a row could not be told apart and skipped.
  auto rows = connection.query_rows(abc_classes_sql, {}, id_and_value<std::optional<std::string>>);
  if (!rows) return std::unexpected(std::move(rows.error()));
  AbcClasses classes;
  // Rows come by product and then by rising date, so the last assignment is the latest one. With
  // "A" on day 1, "B" on day 2 and a number on day 3, the third row is skipped with a warning and
  // the product keeps "B". Changing the statement's order would change which class wins.
  for (auto& [nm_id, abc_class] : *rows) {
    if (!abc_class) {
      console::err_line(fmt::format("[Analytics] abc_class товара {} не текст, строка пропущена", nm_id));
      continue;
    }
    classes.insert_or_assign(nm_id, std::move(*abc_class));
  }
  return classes;
}

std::expected<AbcClasses, sqlite::Error> list_abc_classes(db::Database& database) {
  return database.with_connection([](sqlite::Connection& connection) { return list_abc_classes(connection); });
}

std::expected<SkuNames, sqlite::Error> list_known_sku_names(sqlite::Connection& connection) {
  return read_id_map<std::string>(connection, sku_names_sql);
}

std::expected<SkuNames, sqlite::Error> list_known_sku_names(db::Database& database) {
  return database.with_connection([](sqlite::Connection& connection) { return list_known_sku_names(connection); });
}

std::expected<std::int64_t, sqlite::Error> upsert_localization_index(sqlite::Connection& connection,
                                                                    const LocalizationHistoryRow& row) {
  const auto params = sqlite::record_params(row);
  // Every field but the id, in table order.
  if (auto written = connection.execute(localization_upsert_sql, std::span<const sqlite::Param>(params).subspan(1));
      !written) {
    return std::unexpected(std::move(written.error()));
  }
  // SQLite's last_insert_rowid is not changed when an upsert takes its update branch, so the id is
  // read back by key instead.
  return connection.query_one(localization_id_sql, {row.computed_for_date, row.seller_id, row.source},
                              sqlite::first_column<std::int64_t>);
}

std::expected<std::int64_t, sqlite::Error> upsert_localization_index(db::Database& database,
                                                                    const LocalizationHistoryRow& row) {
  return database.with_connection(
      [&](sqlite::Connection& connection) { return upsert_localization_index(connection, row); });
}

std::expected<std::vector<LocalizationHistoryRow>, sqlite::Error> list_localization_history(
    sqlite::Connection& connection, std::uint32_t days) {
  // The count is bound as a number and turned into text by the concatenation inside the statement.
  return connection.query_rows(localization_history_sql, {days}, sqlite::read_record<LocalizationHistoryRow>);
}

std::expected<std::vector<LocalizationHistoryRow>, sqlite::Error> list_localization_history(db::Database& database,
                                                                                           std::uint32_t days) {
  return database.with_connection(
      [&](sqlite::Connection& connection) { return list_localization_history(connection, days); });
}

std::expected<std::vector<WarehouseDistrictRow>, sqlite::Error> list_active_warehouse_districts(
    sqlite::Connection& connection) {
  return connection.query_rows(active_warehouses_sql, {}, sqlite::read_record<WarehouseDistrictRow>);
}

std::expected<std::vector<WarehouseDistrictRow>, sqlite::Error> list_active_warehouse_districts(
    db::Database& database) {
  return database.with_connection(
      [](sqlite::Connection& connection) { return list_active_warehouse_districts(connection); });
}

std::expected<LogisticsDeliveries, sqlite::Error> list_logistics_with_districts(sqlite::Connection& connection,
                                                                              std::string_view date_from,
                                                                              std::string_view date_to) {
  LogisticsDeliveries charges;
  // The whole period is one step with its end included, so the statement is formatted with "<="
  // and both bounds count.
  if (auto read = read_charges(connection, {std::string(date_from), std::string(date_to), true}, charges); !read) {
    return std::unexpected(std::move(read.error()));
  }
  return charges;
}

std::expected<LogisticsDeliveries, sqlite::Error> list_logistics_with_districts(db::Database& database,
                                                                              std::string_view date_from,
                                                                              std::string_view date_to) {
  // Declared outside the loop so that the months share one pool and a text met again in a later
  // month can reuse its copy.
  LogisticsDeliveries charges;
  // Each month is a with_connection call of its own, so the result is not one snapshot: a change
  // made between two steps shows only in the months read after it. If a step fails, the months
  // already read are discarded with it.
  for (const PeriodStep& month : month_steps(date_from, date_to)) {
    auto read = database.with_connection(
        [&](sqlite::Connection& connection) { return read_charges(connection, month, charges); });
    if (!read) return std::unexpected(std::move(read.error()));
  }
  return charges;
}

std::expected<ProductStock, sqlite::Error> list_latest_product_stock(sqlite::Connection& connection) {
  // The latest date is that of the table, not of each product: one missing on that date is absent
  // from the map, as is one with zero or negative stock. A stored 5000000000 comes back as
  // 4294967295, which still fits the value type. An empty table gives an empty map.
  return read_id_map<std::uint32_t>(connection, latest_product_stock_sql);
}

std::expected<ProductStock, sqlite::Error> list_latest_product_stock(db::Database& database) {
  return database.with_connection(
      [](sqlite::Connection& connection) { return list_latest_product_stock(connection); });
}

std::expected<std::vector<WarehouseOrdersRow>, sqlite::Error> count_orders_by_warehouse(
    sqlite::Connection& connection, std::string_view date_from, std::string_view date_to) {
  // Holds one entry per distinct warehouse, however many orders the period has.
  std::unordered_map<std::string, std::int64_t, TextHash, std::equal_to<>> orders;
  // The warehouse arrives as a view of the current row, valid only during the callback; the string
  // that emplace builds for a new key is what outlives it. A warehouse already seen is found by
  // the view, without allocating a string for the row.
  auto read = connection.visit_rows(
      warehouse_orders_sql, {date_from, date_to}, sqlite::first_column<std::string_view>,
      [&](std::string_view warehouse) {
        if (auto counted = orders.find(warehouse); counted != orders.end()) {
          ++counted->second;
        } else {
          orders.emplace(warehouse, 1);
        }
      });
  if (!read) return std::unexpected(std::move(read.error()));
  std::vector<WarehouseOrdersRow> rows;
  for (auto& [warehouse, count] : orders) rows.push_back({warehouse, count});
  // The counts are swapped between the two sides and the names are not, which sorts counts
  // downwards and names upwards: B with 5, C with 9 and A with 5 become C, A, B. Names are unique
  // as map keys, so the order is fully determined in spite of the map's own arbitrary one.
  std::ranges::sort(rows, [](const WarehouseOrdersRow& a, const WarehouseOrdersRow& b) {
    return std::tie(b.orders, a.warehouse) < std::tie(a.orders, b.warehouse);
  });
  return rows;
}

std::expected<std::vector<WarehouseOrdersRow>, sqlite::Error> count_orders_by_warehouse(
    db::Database& database, std::string_view date_from, std::string_view date_to) {
  return database.with_connection(
      [&](sqlite::Connection& connection) { return count_orders_by_warehouse(connection, date_from, date_to); });
}

std::expected<std::vector<SkuOfficeUnitsRow>, sqlite::Error> sum_stock_by_sku_and_office(
    sqlite::Connection& connection) {
  // Rows of one product and office are added up before the cap is applied: 3, -1 and 4 give 7,
  // since the -1 is filtered out first.
  return connection.query_rows(stock_by_sku_and_office_sql, {}, sqlite::read_record<SkuOfficeUnitsRow>);
}

std::expected<std::vector<SkuOfficeUnitsRow>, sqlite::Error> sum_stock_by_sku_and_office(db::Database& database) {
  return database.with_connection(
      [](sqlite::Connection& connection) { return sum_stock_by_sku_and_office(connection); });
}

}  // namespace quillon::analytics
