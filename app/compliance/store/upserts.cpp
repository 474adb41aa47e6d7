/*
 * Turns batches of records into rows of the five tables, with SQL texts derived from the records'
 * field tables. There are two strategies: `replacing` builds one insert that becomes an update on
 * a `dim_id` conflict, and `inserting` builds a plain insert with a look-up to run before it. Both
 * give an `UpsertStatements`, which `run_upsert` carries out row by row. The connection forms keep
 * their texts in statics and prepare them anew in each call; the `Database` forms reach them
 * through `locked_upsert`.
 */
#include "app/compliance/store/upserts.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "core/sqlite/record_params.h"
#include "core/json/record_table.h"

namespace quillon::compliance {

namespace {

// The statements of one table: the write, and for the tables without a key of the marketplace's
// the look-up of a stored row that matches on the unique rule.
struct UpsertStatements {
  std::string write;
  // Empty for the tables keyed by `dim_id`, which `run_upsert` takes as the sign that no look-up
  // is needed.
  std::string match;
  std::vector<std::size_t> match_fields;  // the fields bound to the look-up, in its order
};

// Keyed by `dim_id`.
UpsertStatements replacing(std::string_view table_name, const json::RecordTable& row) {
  // The assignments of the update part, one for each field but the conflict key; for measurements
  // the text starts `nm_id = excluded.nm_id, subject_name = excluded.subject_name`.
  std::string updates;
  for (const json::Field& field : row.fields()) {
    if (field.key == "dim_id") continue;
    if (!updates.empty()) updates += ", ";
    // `excluded` is the row that could not be inserted and the bare column is the stored one, so
    // COALESCE falls back on the stored reference when the new row has none.
    updates += field.key == "raw_ref_sha" ? std::string("raw_ref_sha = COALESCE(excluded.raw_ref_sha, raw_ref_sha)")
                                          : fmt::format("{0} = excluded.{0}", field.key);
  }
  // When two rows of a batch share a `dim_id`, the second updates what the first wrote, so the
  // later one wins.
  return {fmt::format("INSERT INTO {} ({}) VALUES ({}) ON CONFLICT(dim_id) DO UPDATE SET {}", table_name,
                      sqlite::column_list(row), sqlite::numbered_placeholders(row.fields().size()), updates),
          {},
          {}};
}

// The tables' unique rules hold columns that may be NULL, and SQLite never lets NULLs collide, so
// a row with a NULL there would be inserted again by every sync; the look-up compares with `IS`,
// under which NULLs match. (A look-up and a plain insert: an INSERT ... SELECT ... WHERE NOT EXISTS
// that reads its own table copies every row through a temporary table first, at twice the cost.)
UpsertStatements inserting(std::string_view table_name, const json::RecordTable& row,
                           std::initializer_list<std::string_view> unique_rule) {
  UpsertStatements statements{
      fmt::format("INSERT INTO {} ({}) VALUES ({})", table_name, sqlite::column_list(row), sqlite::numbered_placeholders(row.fields().size())), {}, {}};
  std::string matches;
  for (std::string_view column : unique_rule) {
    // The result of `index_of` is dereferenced as it is, so each name in the unique rule must be a
    // key of the record's table.
    statements.match_fields.push_back(*row.index_of(column));
    // The size is read after the push, so the placeholders count from 1: `dt_bonus IS ?1 AND nm_id
    // IS ?2` and so on.
    matches += fmt::format("{}{} IS ?{}", matches.empty() ? "" : " AND ", column, statements.match_fields.size());
  }
  statements.match = fmt::format("SELECT 1 FROM {} WHERE {} LIMIT 1", table_name, matches);
  return statements;
}

// Whether a stored row matches the row's `values` on the unique rule.
std::expected<bool, sqlite::Error> is_stored(sqlite::Statement& match, const UpsertStatements& statements,
                                             const std::vector<sqlite::Param>& values) {
  // Picks the key values out of the full row in the look-up's order. For a labelling fine these
  // are the fields 1, 3, 4, 2 and 8, since the rule names `shk_id` before `income_id` and the
  // record has them the other way round.
  std::vector<sqlite::Param> keys;
  keys.reserve(statements.match_fields.size());
  for (std::size_t field : statements.match_fields) keys.push_back(values[field]);
  if (auto bound = match.bind(std::span<const sqlite::Param>(keys)); !bound) return std::unexpected(bound.error());
  // A returned row means a match. The same statement serves the next record, so `bind` has to
  // leave it ready to run again.
  return match.step();
}

// Both statements are prepared before the first row is written, so a text that SQLite rejects
// leaves the table untouched. On a later error the count reached so far is not reported.
template <class Row>
UpsertCount run_upsert(sqlite::Connection& connection, const UpsertStatements& statements,
                       std::span<const Row> rows) {
  if (rows.empty()) return 0;
  auto write = connection.prepare(statements.write);
  if (!write) return std::unexpected(write.error());
  std::optional<sqlite::Statement> match;
  if (!statements.match.empty()) {
    auto prepared = connection.prepare(statements.match);
    if (!prepared) return std::unexpected(prepared.error());
    match = std::move(*prepared);
  }
  std::uint64_t written = 0;
  for (const Row& row : rows) {
    const auto values = sqlite::record_params(row);
    if (match) {
      auto stored = is_stored(*match, statements, values);
      if (!stored) return std::unexpected(stored.error());
      // The look-up also sees the rows this loop has just inserted, so a duplicate within the
      // batch is skipped like one from an earlier sync.
      if (*stored) continue;
    }
    if (auto bound = write->bind(std::span<const sqlite::Param>(values)); !bound) {
      return std::unexpected(bound.error());
    }
    if (auto ran = write->run(); !ran) return std::unexpected(ran.error());
    // Counts inserts and `dim_id` updates alike; skipped rows never get here.
    ++written;
  }
  return written;
}

// The pointer type selects the connection form from the overloaded name the callers pass. That
// form runs under the lock taken here and does not ask for it again.
template <class Row>
UpsertCount locked_upsert(db::Database& database, std::span<const Row> rows,
                          UpsertCount (*upsert)(sqlite::Connection&, std::span<const Row>)) {
  if (rows.empty()) return 0;
  return database.with_connection([&](sqlite::Connection& connection) { return upsert(connection, rows); });
}

}  // namespace

UpsertCount upsert_wb_penalties(sqlite::Connection& connection, std::span<const WbPenaltyRow> rows) {
  static const UpsertStatements statements = replacing("wb_penalties", WbPenaltyRow::json_table());
  return run_upsert(connection, statements, rows);
}

UpsertCount upsert_wb_warehouse_measurements(sqlite::Connection& connection,
                                             std::span<const WbWarehouseMeasurementRow> rows) {
  static const UpsertStatements statements = replacing("wb_warehouse_measurements", WbWarehouseMeasurementRow::json_table());
  return run_upsert(connection, statements, rows);
}

UpsertCount upsert_wb_deductions(sqlite::Connection& connection, std::span<const WbDeductionRow> rows) {
  // The amount is not part of the rule: a deduction that differs from a stored one only in
  // `bonus_summ` or `bonus_type` counts as the same and is skipped.
  static const UpsertStatements statements = inserting("wb_deductions", WbDeductionRow::json_table(),
                                               {"dt_bonus", "nm_id", "old_shk_id", "new_shk_id", "seller_id"});
  return run_upsert(connection, statements, rows);
}

UpsertCount upsert_wb_goods_labeling(sqlite::Connection& connection, std::span<const WbGoodsLabelingRow> rows) {
  static const UpsertStatements statements = inserting("wb_goods_labeling", WbGoodsLabelingRow::json_table(),
                                               {"date", "nm_id", "shk_id", "income_id", "seller_id"});
  return run_upsert(connection, statements, rows);
}

UpsertCount upsert_wb_antifraud_orders(sqlite::Connection& connection, std::span<const WbAntifraudOrderRow> rows) {
  // The look-up ignores `sum`, so the first sum stored for an article, week and seller stays when
  // a later sync brings another.
  static const UpsertStatements statements = inserting("wb_antifraud_orders", WbAntifraudOrderRow::json_table(),
                                               {"nm_id", "date_from", "date_to", "seller_id"});
  return run_upsert(connection, statements, rows);
}

UpsertCount upsert_wb_penalties(db::Database& database, std::span<const WbPenaltyRow> rows) {
  return locked_upsert<WbPenaltyRow>(database, rows, upsert_wb_penalties);
}

UpsertCount upsert_wb_warehouse_measurements(db::Database& database, std::span<const WbWarehouseMeasurementRow> rows) {
  return locked_upsert<WbWarehouseMeasurementRow>(database, rows, upsert_wb_warehouse_measurements);
}

UpsertCount upsert_wb_deductions(db::Database& database, std::span<const WbDeductionRow> rows) {
  return locked_upsert<WbDeductionRow>(database, rows, upsert_wb_deductions);
}

UpsertCount upsert_wb_goods_labeling(db::Database& database, std::span<const WbGoodsLabelingRow> rows) {
  return locked_upsert<WbGoodsLabelingRow>(database, rows, upsert_wb_goods_labeling);
}

UpsertCount upsert_wb_antifraud_orders(db::Database& database, std::span<const WbAntifraudOrderRow> rows) {
  return locked_upsert<WbAntifraudOrderRow>(database, rows, upsert_wb_antifraud_orders);
}

}  // namespace quillon::compliance
