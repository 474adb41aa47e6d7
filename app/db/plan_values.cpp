#include "app/db/plan_values.h"

#include <array>
#include <utility>

#include "app/db/run_statement.h"
#include "core/json/record.h"
#include "core/sqlite/record_row.h"
#include "core/sqlite/transaction.h"

namespace quillon::db {

const json::RecordTable& PlanValueRow::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"PlanValueRow",
                                       {
                                           field<&PlanValueRow::id>("id", optional),
                                           field<&PlanValueRow::date>("date"),
                                           field<&PlanValueRow::product_id>("product_id"),
                                           field<&PlanValueRow::plan_metric>("plan_metric"),
                                           field<&PlanValueRow::value>("value"),
                                       }};
  return table;
}

namespace {

constexpr std::string_view upsert_sql =
    "INSERT INTO plan_values (date, product_id, plan_metric, value) VALUES (?1, ?2, ?3, ?4) "
    "ON CONFLICT(date, product_id, plan_metric) DO UPDATE SET value = excluded.value";

std::array<sqlite::Param, 4> upsert_params(const PlanValueRow& row) {
  return {row.date, row.product_id, row.plan_metric, row.value};
}

}  // namespace

std::expected<std::vector<PlanValueRow>, sqlite::Error> list_plan_values(Database& database) {
  return database.with_connection([](sqlite::Connection& connection) {
    return connection.query_rows(
        "SELECT id, date, product_id, plan_metric, value FROM plan_values ORDER BY date DESC, product_id", {},
        sqlite::read_record<PlanValueRow>);
  });
}

std::expected<std::vector<PlanValueRow>, sqlite::Error> list_plan_values_between(Database& database,
                                                                                 std::string_view first_day,
                                                                                 std::string_view last_day) {
  return database.with_connection([&](sqlite::Connection& connection) {
    return connection.query_rows(
        "SELECT id, date, product_id, plan_metric, value FROM plan_values WHERE date >= ?1 AND date <= ?2 "
        "ORDER BY date, product_id",
        {first_day, last_day}, sqlite::read_record<PlanValueRow>);
  });
}

std::expected<void, sqlite::Error> upsert_plan_value(Database& database, const PlanValueRow& row) {
  return bulk_upsert_plan_values(database, std::span(&row, 1));
}

std::expected<void, sqlite::Error> bulk_upsert_plan_values(Database& database, std::span<const PlanValueRow> rows) {
  return database.with_connection([&](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
    auto transaction = sqlite::Transaction::begin_deferred(connection);
    if (!transaction) return std::unexpected(std::move(transaction.error()));
    if (auto written = run_for_each(connection, upsert_sql, rows, upsert_params); !written) return written;
    return transaction->commit();
  });
}

std::expected<void, sqlite::Error> delete_plan_value_row(Database& database, std::string_view date,
                                                         std::int64_t product_id, std::string_view plan_metric) {
  return database.with_connection([&](sqlite::Connection& connection) {
    return run_statement(connection,
                         "DELETE FROM plan_values WHERE date = ?1 AND product_id = ?2 AND plan_metric = ?3",
                         {date, product_id, plan_metric});
  });
}

}  // namespace quillon::db
