#pragma once
// Fixed aggregates of the order geography (`orders_geo`) and of the latest stock snapshot
// (`stocks_sizes_offices` on its greatest date) for the logistics and regional reports.
//
// An order is Russian when its country is "Россия" or empty, foreign for any other country; only
// orders not cancelled count. Periods are "%Y-%m-%d" texts, both ends included. Warehouse stock is
// `stock_count_office`, whose -1 means "not available" and is never summed. Groups are by the
// texts, not by ids. Each operation comes in two forms: on a connection whose lock the caller holds,
// and on the `Database`, taking its lock for the whole run. Storage errors (a NULL or a value of
// the wrong type included) are returned unchanged; a failed read returns no partial list.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/db/database.h"
#include "core/json/fwd.h"
#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"

namespace quillon::analytics {

inline constexpr std::string_view russian_districts_scope = "ru_fo";
inline constexpr std::string_view foreign_countries_scope = "foreign";

struct DistrictOrdersRow {
  std::string scope;  // "ru_fo" or "foreign"
  std::string name;   // the federal district (may be empty) or the country
  std::int64_t orders = 0;

  bool operator==(const DistrictOrdersRow&) const = default;
  static const json::RecordTable& json_table();
};

struct SkuDistrictOrdersRow {
  std::int64_t nm_id = 0;
  std::string federal_district;
  std::int64_t orders = 0;

  bool operator==(const SkuDistrictOrdersRow&) const = default;
  static const json::RecordTable& json_table();
};

struct SkuOfficeStockRow {
  std::int64_t nm_id = 0;
  std::string office_name;
  std::int64_t stock = 0;

  bool operator==(const SkuOfficeStockRow&) const = default;
  static const json::RecordTable& json_table();
};

struct OfficeStockRow {
  std::string office_name;
  std::int64_t stock = 0;

  bool operator==(const OfficeStockRow&) const = default;
  static const json::RecordTable& json_table();
};

struct SizeOfficeStockRow {
  std::int64_t nm_id = 0;
  std::string product_name;
  std::string size_name;
  std::string office_name;
  std::int64_t stock = 0;

  bool operator==(const SizeOfficeStockRow&) const = default;
  static const json::RecordTable& json_table();
};

// The Russian orders per district ("ru_fo"), then the foreign ones per country ("foreign"), both
// read under one hold; within each part no set order.
std::expected<std::vector<DistrictOrdersRow>, sqlite::Error> count_orders_by_district(
    sqlite::Connection& connection, std::string_view date_from, std::string_view date_to);
std::expected<std::vector<DistrictOrdersRow>, sqlite::Error> count_orders_by_district(
    db::Database& database, std::string_view date_from, std::string_view date_to);

// The Russian orders per (nm_id, district); no set order.
std::expected<std::vector<SkuDistrictOrdersRow>, sqlite::Error> count_orders_by_sku_and_district(
    sqlite::Connection& connection, std::string_view date_from, std::string_view date_to);
std::expected<std::vector<SkuDistrictOrdersRow>, sqlite::Error> count_orders_by_sku_and_district(
    db::Database& database, std::string_view date_from, std::string_view date_to);

// The latest snapshot's available warehouse stock per (nm_id, office_name).
std::expected<std::vector<SkuOfficeStockRow>, sqlite::Error> sum_latest_stock_by_sku_and_office(
    sqlite::Connection& connection);
std::expected<std::vector<SkuOfficeStockRow>, sqlite::Error> sum_latest_stock_by_sku_and_office(
    db::Database& database);

// The latest snapshot's available warehouse stock per office_name.
std::expected<std::vector<OfficeStockRow>, sqlite::Error> sum_latest_stock_by_office(sqlite::Connection& connection);
std::expected<std::vector<OfficeStockRow>, sqlite::Error> sum_latest_stock_by_office(db::Database& database);

// The latest snapshot's date; none when the table is empty.
std::expected<std::optional<std::string>, sqlite::Error> latest_stock_snapshot_date(sqlite::Connection& connection);
std::expected<std::optional<std::string>, sqlite::Error> latest_stock_snapshot_date(db::Database& database);

// The latest snapshot's positive warehouse stock per (nm_id, product_name, size_name, office_name).
std::expected<std::vector<SizeOfficeStockRow>, sqlite::Error> list_latest_stock_by_size_and_office(
    sqlite::Connection& connection);
std::expected<std::vector<SizeOfficeStockRow>, sqlite::Error> list_latest_stock_by_size_and_office(
    db::Database& database);
// The same of one product and of one warehouse, each when given.
std::expected<std::vector<SizeOfficeStockRow>, sqlite::Error> list_latest_stock_cells(
    sqlite::Connection& connection, std::optional<std::int64_t> nm_id, std::optional<std::string_view> office_name);
std::expected<std::vector<SizeOfficeStockRow>, sqlite::Error> list_latest_stock_cells(
    db::Database& database, std::optional<std::int64_t> nm_id, std::optional<std::string_view> office_name);

}  // namespace quillon::analytics
