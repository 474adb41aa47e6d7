/*
 * Writes batches of compliance rows and returns how many rows were written. The SQL is derived
 * from each row type's field table in one of two forms: tables keyed by `dim_id` overwrite the
 * stored row, the others skip a row already there. The overloads on a Connection choose the form
 * and run it through `run_upsert`; those on a Database reach them through `locked_upsert`, under
 * the database's lock.
 */
#include "app/db/compliance/upserts.h"

#include <initializer_list>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "app/db/compliance/row_columns.h"
#include "core/json/record_table.h"

namespace quillon::db {

namespace {

// Every statement returns one row for each row it wrote, which is what the upserts count: an
// insert or an update for the keyed tables, an insert only for the others.

// Keyed by `dim_id`.
std::string replacing_sql(std::string_view table_name, const json::RecordTable& row) {
  std::string updates;
  for (const json::Field& field : row.fields()) {
    if (field.key == "dim_id") continue;
    if (!updates.empty()) updates += ", ";
    // A row that comes without `raw_ref_sha` keeps the stored one: stored "a" and new NULL leave
    // "a", new "b" gives "b". The other columns take the new value even when it is NULL.
    updates += field.key == "raw_ref_sha" ? std::string("raw_ref_sha = COALESCE(excluded.raw_ref_sha, raw_ref_sha)")
                                          : fmt::format("{0} = excluded.{0}", field.key);
  }
  return fmt::format("INSERT INTO {} ({}) VALUES ({}) ON CONFLICT(dim_id) DO UPDATE SET {} RETURNING 1", table_name,
                     column_names(row), column_placeholders(row), updates);
}

// The tables' unique rules hold columns that may be NULL, and SQLite never lets NULLs collide, so
// a row with a NULL there would be inserted again by every sync; `IS` compares NULLs as equal.
std::string inserting_sql(std::string_view table_name, const json::RecordTable& row,
                          std::initializer_list<std::string_view> unique_rule) {
  std::string matches;
  for (std::string_view column : unique_rule) {
    if (!matches.empty()) matches += " AND ";
    matches += fmt::format("{} IS {}", column, placeholder_of(row, column));
  }
  // The SELECT has no FROM, so it yields one row, or none when a match exists; then nothing is
  // inserted or returned, and the stored row stays as it was. Rows run one at a time, so a
  // duplicate later in the same batch is skipped too.
  return fmt::format("INSERT INTO {0} ({1}) SELECT {2} WHERE NOT EXISTS (SELECT 1 FROM {0} WHERE {3}) RETURNING 1",
                     table_name, column_names(row), column_placeholders(row), matches);
}

// Prepares the statement once and runs it for each row in turn. The first error ends the batch and
// drops the count; no transaction is opened here, so undoing the rows already written is up to the
// caller's.
template <class Row>
UpsertCount run_upsert(sqlite::Connection& connection, const std::string& sql, std::span<const Row> rows) {
  if (rows.empty()) return 0;
  auto statement = connection.prepare(sql);
  if (!statement) return std::unexpected(statement.error());
  std::uint64_t written = 0;
  for (const Row& row : rows) {
    auto values = column_values(row);
    if (!values) return std::unexpected(values.error());
    if (auto bound = statement->bind(std::span<const sqlite::Param>(*values)); !bound) {
      return std::unexpected(bound.error());
    }
    // Stepping until no row is left finishes this run before the next values are bound. A skipped
    // insert returns no row and adds 0.
    for (;;) {
      auto stepped = statement->step();
      if (!stepped) return std::unexpected(stepped.error());
      if (!*stepped) break;
      ++written;
    }
  }
  return written;
}

// `upsert` has overloads on Connection and Database; with `Row` given explicitly, this parameter's
// type selects the one on Connection. An empty batch returns before the lock is taken.
template <class Row>
UpsertCount locked_upsert(Database& database, std::span<const Row> rows,
                          UpsertCount (*upsert)(sqlite::Connection&, std::span<const Row>)) {
  if (rows.empty()) return 0;
  return database.with_connection([&](sqlite::Connection& connection) { return upsert(connection, rows); });
}

}  // namespace

UpsertCount upsert_wb_penalties(sqlite::Connection& connection, std::span<const WbPenaltyRow> rows) {
  // Built on the first call and kept, since the text depends on the field table and not on the
  // rows.
  static const std::string sql = replacing_sql("wb_penalties", WbPenaltyRow::json_table());
  return run_upsert(connection, sql, rows);
}

UpsertCount upsert_wb_warehouse_measurements(sqlite::Connection& connection,
                                             std::span<const WbWarehouseMeasurementRow> rows) {
  static const std::string sql = replacing_sql("wb_warehouse_measurements", WbWarehouseMeasurementRow::json_table());
  return run_upsert(connection, sql, rows);
}

UpsertCount upsert_wb_deductions(sqlite::Connection& connection, std::span<const WbDeductionRow> rows) {
  // Two deductions equal in these five columns count as one: the first stored stays, even if the
  // later one differs elsewhere.
  static const std::string sql = inserting_sql("wb_deductions", WbDeductionRow::json_table(),
                                               {"dt_bonus", "nm_id", "old_shk_id", "new_shk_id", "seller_id"});
  return run_upsert(connection, sql, rows);
}

UpsertCount upsert_wb_goods_labeling(sqlite::Connection& connection, std::span<const WbGoodsLabelingRow> rows) {
  static const std::string sql = inserting_sql("wb_goods_labeling", WbGoodsLabelingRow::json_table(),
                                               {"date", "nm_id", "shk_id", "income_id", "seller_id"});
  return run_upsert(connection, sql, rows);
}

UpsertCount upsert_wb_antifraud_orders(sqlite::Connection& connection, std::span<const WbAntifraudOrderRow> rows) {
  // The period is part of the rule, so the same `nm_id` and `seller_id` with another `date_to` is
  // stored as a new row.
  static const std::string sql = inserting_sql("wb_antifraud_orders", WbAntifraudOrderRow::json_table(),
                                               {"nm_id", "date_from", "date_to", "seller_id"});
  return run_upsert(connection, sql, rows);
}

UpsertCount upsert_wb_penalties(Database& database, std::span<const WbPenaltyRow> rows) {
  return locked_upsert<WbPenaltyRow>(database, rows, upsert_wb_penalties);
}

UpsertCount upsert_wb_warehouse_measurements(Database& database, std::span<const WbWarehouseMeasurementRow> rows) {
  return locked_upsert<WbWarehouseMeasurementRow>(database, rows, upsert_wb_warehouse_measurements);
}

UpsertCount upsert_wb_deductions(Database& database, std::span<const WbDeductionRow> rows) {
  return locked_upsert<WbDeductionRow>(database, rows, upsert_wb_deductions);
}

UpsertCount upsert_wb_goods_labeling(Database& database, std::span<const WbGoodsLabelingRow> rows) {
  return locked_upsert<WbGoodsLabelingRow>(database, rows, upsert_wb_goods_labeling);
}

UpsertCount upsert_wb_antifraud_orders(Database& database, std::span<const WbAntifraudOrderRow> rows) {
  return locked_upsert<WbAntifraudOrderRow>(database, rows, upsert_wb_antifraud_orders);
}

}  // namespace quillon::db
