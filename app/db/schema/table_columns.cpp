/*
 * Both questions are answered by counting rows in SQLite's own catalogue, so a missing table or
 * column is a count of zero and not an error.
 */
#include "app/db/schema/table_columns.h"

namespace quillon::db::schema {

bool has_column(sqlite::Connection& connection, std::string_view table, std::string_view column) {
  auto found = connection.query_one("SELECT count(*) FROM pragma_table_info(?1) WHERE name = ?2", {table, column},
                                    sqlite::first_column<std::int64_t>);
  return found && *found > 0;
}

std::expected<bool, sqlite::Error> has_table(sqlite::Connection& connection, std::string_view table) {
  auto found = connection.query_one("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?1", {table},
                                    sqlite::first_column<std::int64_t>);
  // Here a failed look-up reaches the caller, who can tell it from a missing table.
  if (!found) return std::unexpected(found.error());
  return *found > 0;
}

}  // namespace quillon::db::schema
