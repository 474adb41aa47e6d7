/*
 * Stores named numbers with one row per key, each operation being a single statement under the
 * database lock. Rows are read into GlobalConstantRow and written from its fields as bound
 * parameters, so key text never becomes part of the SQL. No operation opens a transaction of its
 * own.
 */
#include "app/db/global_constants.h"

#include "app/db/run_statement.h"
#include "core/json/record.h"
#include "core/sqlite/record_row.h"

namespace quillon::db {

const json::RecordTable& GlobalConstantRow::json_table() {
  using namespace json::fields;
  // Built on the first call and shared by later ones; C++ makes this initialisation safe between
  // threads.
  static const json::RecordTable table{"GlobalConstantRow",
                                       {
                                           field<&GlobalConstantRow::id>("id", optional),
                                           field<&GlobalConstantRow::key>("key"),
                                           field<&GlobalConstantRow::value>("value"),
                                           field<&GlobalConstantRow::unit>("unit"),
                                           field<&GlobalConstantRow::description>("description"),
                                       }};
  return table;
}

std::expected<std::vector<GlobalConstantRow>, sqlite::Error> list_global_constants(Database& database) {
  return database.with_connection([](sqlite::Connection& connection) {
    return connection.query_rows("SELECT id, key, value, unit, description FROM global_constants ORDER BY key", {},
                                 sqlite::read_record<GlobalConstantRow>);
  });
}

std::expected<void, sqlite::Error> upsert_global_constant(Database& database, const GlobalConstantRow& row) {
  return database.with_connection([&](sqlite::Connection& connection) {
    // ON CONFLICT(key) needs a unique index on key, or SQLite refuses the statement. `excluded` is
    // the row the insert offered: saving value 2 over a stored 1 leaves one row holding 2.
    return run_statement(connection,
                         "INSERT INTO global_constants (key, value, unit, description) VALUES (?1, ?2, ?3, ?4) "
                         "ON CONFLICT(key) DO UPDATE SET value = excluded.value, unit = excluded.unit, "
                         "description = excluded.description",
                         {row.key, row.value, row.unit, row.description});
  });
}

std::expected<void, sqlite::Error> delete_global_constant(Database& database, std::string_view key) {
  return database.with_connection([&](sqlite::Connection& connection) {
    return run_statement(connection, "DELETE FROM global_constants WHERE key = ?1", {key});
  });
}

}  // namespace quillon::db
