#pragma once
// The merchant's targets (table `plan_values`): one value per day, product and plan metric. The
// settings screen edits them; the synchronisations read the plans of the days they process.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/db/database.h"
#include "core/json/fwd.h"
#include "core/sqlite/error.h"

namespace quillon::db {

struct PlanValueRow {
  std::optional<std::int64_t> id;  // always set in listed rows; never written
  std::string date;
  std::int64_t product_id = 0;
  std::string plan_metric;
  double value = 0.0;

  static const json::RecordTable& json_table();
};

// Every row of every seller, newest day first, then by product.
std::expected<std::vector<PlanValueRow>, sqlite::Error> list_plan_values(Database& database);

// The plans table's filter as the settings screen gives it, each part empty for none: the product
// ids whose decimal text holds `search`, days from `date_from` and up to `date_to` (compared as
// text); and the page: `limit` rows after the row `after`.
struct PlanValueKey {
  std::string date;
  std::int64_t product_id = 0;
  std::int64_t id = 0;

  static const json::RecordTable& json_table();
};
struct PlanValuesQuery {
  std::string search;
  std::string date_from;
  std::string date_to;
  std::optional<PlanValueKey> after;
  std::int64_t limit = 50;

  static const json::RecordTable& json_table();
};

// A page of the table and its counts: every plan value stored, those the filter keeps, and the
// page's rows in the listing's order (newest day first, then by product, then as stored).
struct PlanValuesPage {
  std::int64_t total = 0;
  std::int64_t matching = 0;
  std::vector<PlanValueRow> rows;

  static const json::RecordTable& json_table();
};
std::expected<PlanValuesPage, sqlite::Error> read_plan_values_page(Database& database, const PlanValuesQuery& query);

// The rows with first_day <= date <= last_day (compared as text), oldest day first, then by product.
std::expected<std::vector<PlanValueRow>, sqlite::Error> list_plan_values_between(Database& database,
                                                                                 std::string_view first_day,
                                                                                 std::string_view last_day);

// Inserts the row, or replaces only the value of the row with its day, product and metric.
std::expected<void, sqlite::Error> upsert_plan_value(Database& database, const PlanValueRow& row);

// The upsert for each row in order, in one transaction: the first failing row stops the run and
// nothing of it stays written.
std::expected<void, sqlite::Error> bulk_upsert_plan_values(Database& database, std::span<const PlanValueRow> rows);

std::expected<void, sqlite::Error> delete_plan_value_row(Database& database, std::string_view date,
                                                         std::int64_t product_id, std::string_view plan_metric);

}  // namespace quillon::db
