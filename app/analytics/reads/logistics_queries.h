#pragma once
// The queries of the logistics and supply-planning feature and the regional reports: order routes,
// ABC classes, product names, the localization index history, the warehouse districts, logistics
// charges with their order's district, and stock and order counts by warehouse.
//
// Orders count when not cancelled; an order route is Russian when its country is "Россия" or empty.
// Periods are "%Y-%m-%d" texts, both ends included. Maps have no order. Each operation comes in two
// forms: on a connection whose lock the caller holds, and on the `Database`, taking its lock from its
// first to its last statement (but for the logistics charges, below). Storage errors are returned
// unchanged; a failed read returns no partial list.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/db/database.h"
#include "core/json/fwd.h"
#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"
#include "core/text/text_pool.h"

namespace quillon::analytics {

// A saved localization index (`localization_index_history`); one row per day, seller and source.
struct LocalizationHistoryRow {
  std::int64_t id = 0;  // ignored when writing
  std::string computed_at;
  std::string computed_for_date;
  std::int64_t seller_id = 1;
  double localization_index = 0;
  double distribution_index = 0;  // percent
  std::int64_t total_orders = 0;
  std::int64_t local_orders = 0;
  std::int64_t exception_orders = 0;  // orders of oversized goods
  std::string source = "computed";    // or "wb_official"

  bool operator==(const LocalizationHistoryRow&) const = default;
  static const json::RecordTable& json_table();
};

// An active warehouse of the directory `wb_warehouse_geo`.
struct WarehouseDistrictRow {
  std::string office_name;
  std::string federal_district;

  bool operator==(const WarehouseDistrictRow&) const = default;
  static const json::RecordTable& json_table();
};

// A logistics charge of the realization report with the buyer's district of its order. The texts
// are views: of the pool of the read that answered the row (LogisticsDeliveries), or of texts that
// outlive it.
struct LogisticsDeliveryRow {
  std::int64_t nm_id = 0;
  std::string_view office_name;
  double delivery_rub = 0;
  std::optional<std::string_view> destination_district;  // none without a matched, non-empty district

  bool operator==(const LogisticsDeliveryRow&) const = default;
};

// A period's logistics charges and the texts they name, each kept once.
struct LogisticsDeliveries {
  text::TextPool texts;
  std::vector<LogisticsDeliveryRow> rows;
};

// Shipping warehouse → buyer's district of `orders` orders of one day. The texts are views: of the
// pool of the read that answered the row (OrderRoutes), or of texts that outlive it.
struct OrderRouteRow {
  std::int64_t nm_id = 0;
  std::string_view warehouse;
  std::string_view oblast_okrug_name;
  std::uint32_t orders = 1;

  bool operator==(const OrderRouteRow&) const = default;
};

// A period's order routes and the texts they name, each kept once.
struct OrderRoutes {
  text::TextPool texts;
  std::vector<OrderRouteRow> rows;
};

struct WarehouseOrdersRow {
  std::string warehouse;
  std::int64_t orders = 0;

  bool operator==(const WarehouseOrdersRow&) const = default;
  static const json::RecordTable& json_table();
};

struct SkuOfficeUnitsRow {
  std::int64_t nm_id = 0;
  std::string office_name;
  std::uint32_t units = 0;

  bool operator==(const SkuOfficeUnitsRow&) const = default;
  static const json::RecordTable& json_table();
};

using AbcClasses = std::unordered_map<std::int64_t, std::string>;
using SkuNames = std::unordered_map<std::int64_t, std::string>;
using ProductStock = std::unordered_map<std::int64_t, std::uint32_t>;

// The Russian orders' routes by day, product, warehouse and district: each day's orders of a route
// in one row where the vault keeps them (app/db/schema/order_routes_tables.h), else a row per
// order, in the same order.
std::expected<OrderRoutes, sqlite::Error> list_order_routes(sqlite::Connection& connection, std::string_view date_from,
                                                            std::string_view date_to);
std::expected<OrderRoutes, sqlite::Error> list_order_routes(db::Database& database, std::string_view date_from,
                                                            std::string_view date_to);

// Each product's class of its latest dated "abc_class" attribute. A value that is not text is
// skipped with a warning line naming its nm_id (the column is numeric and may hold numbers).
std::expected<AbcClasses, sqlite::Error> list_abc_classes(sqlite::Connection& connection);
std::expected<AbcClasses, sqlite::Error> list_abc_classes(db::Database& database);

// Every `known_skus` row as nm_id → product name.
std::expected<SkuNames, sqlite::Error> list_known_sku_names(sqlite::Connection& connection);
std::expected<SkuNames, sqlite::Error> list_known_sku_names(db::Database& database);

// Inserts the row (its id unused) or, for a stored (computed_for_date, seller_id, source), replaces
// computed_at and the five figures; returns the stored row's id. No transaction: when the read-back
// fails the written row stays.
std::expected<std::int64_t, sqlite::Error> upsert_localization_index(sqlite::Connection& connection,
                                                                    const LocalizationHistoryRow& row);
std::expected<std::int64_t, sqlite::Error> upsert_localization_index(db::Database& database,
                                                                    const LocalizationHistoryRow& row);

// Every seller's and source's rows dated from `days` days before SQLite's current UTC date on,
// newest day first, within a day the higher id first.
std::expected<std::vector<LocalizationHistoryRow>, sqlite::Error> list_localization_history(
    sqlite::Connection& connection, std::uint32_t days);
std::expected<std::vector<LocalizationHistoryRow>, sqlite::Error> list_localization_history(db::Database& database,
                                                                                           std::uint32_t days);

// The active warehouses by office_name.
std::expected<std::vector<WarehouseDistrictRow>, sqlite::Error> list_active_warehouse_districts(
    sqlite::Connection& connection);
std::expected<std::vector<WarehouseDistrictRow>, sqlite::Error> list_active_warehouse_districts(
    db::Database& database);

// The main report's "Логистика" lines whose `rr_dt` day lies in the period, each once, with the
// district of the order of the same (non-empty) srid, which each line keeps; no set order. One
// range of the lines' covering index, without the orders. The form on the Database takes the lock
// for a month of the period at a time (data_page/period_steps.h), so that other reads go between;
// its months come in order, each as the one range gives it.
std::expected<LogisticsDeliveries, sqlite::Error> list_logistics_with_districts(sqlite::Connection& connection,
                                                                              std::string_view date_from,
                                                                              std::string_view date_to);
std::expected<LogisticsDeliveries, sqlite::Error> list_logistics_with_districts(db::Database& database,
                                                                              std::string_view date_from,
                                                                              std::string_view date_to);

// The positive stock of each product on the table's latest date, saturated at 4 294 967 295.
std::expected<ProductStock, sqlite::Error> list_latest_product_stock(sqlite::Connection& connection);
std::expected<ProductStock, sqlite::Error> list_latest_product_stock(db::Database& database);

// Orders per non-empty warehouse, most first, equal counts by warehouse.
std::expected<std::vector<WarehouseOrdersRow>, sqlite::Error> count_orders_by_warehouse(
    sqlite::Connection& connection, std::string_view date_from, std::string_view date_to);
std::expected<std::vector<WarehouseOrdersRow>, sqlite::Error> count_orders_by_warehouse(
    db::Database& database, std::string_view date_from, std::string_view date_to);

// On the table's latest date, the positive office stock per (nm_id, non-empty office_name),
// saturated at 4 294 967 295; no set order.
std::expected<std::vector<SkuOfficeUnitsRow>, sqlite::Error> sum_stock_by_sku_and_office(
    sqlite::Connection& connection);
std::expected<std::vector<SkuOfficeUnitsRow>, sqlite::Error> sum_stock_by_sku_and_office(db::Database& database);

}  // namespace quillon::analytics
