/*
 * Runs statements and reads rows for the vault layer, turning SQLite failures into VaultError.
 * Table names and columns come from row lists; row counts take one more query per listed table.
 * The endpoint reader alone keeps the sqlite::Error type, because it works on a single row inside
 * a query.
 */
#include "vault/vault_queries.h"

#include <algorithm>

#include "core/time/rfc3339.h"

namespace quillon::vault {

VaultError sqlite_error(const sqlite::Error& error) { return {VaultError::Sqlite{error.message}}; }

std::expected<std::int64_t, VaultError> execute_statement(sqlite::Connection& connection, std::string_view sql,
                                                          sqlite::Params params) {
  auto changed = connection.execute(sql, params);
  if (!changed) return std::unexpected(sqlite_error(changed.error()));
  return *changed;
}

std::expected<void, VaultError> execute_statements(sqlite::Connection& connection, std::string_view sql) {
  auto ran = connection.execute_batch(sql);
  if (!ran) return std::unexpected(sqlite_error(ran.error()));
  return {};
}

// Needed because SQLite binds values, not identifiers, as parameters. The name `a"b` becomes
// `"a""b"`, which SQLite reads back as the original name.
std::string quoted_identifier(std::string_view name) {
  std::string quoted = "\"";
  for (const char c : name) {
    quoted += c;
    if (c == '"') quoted += '"';
  }
  return quoted + "\"";
}

// Reads the whole name list before the first count. One failed count discards the counts gathered
// so far.
std::expected<std::map<std::string, std::uint64_t>, VaultError> count_user_table_rows(sqlite::Connection& connection) {
  auto names = query_row_list(connection, queries::user_table_names, {}, text_reader);
  if (!names) return std::unexpected(std::move(names.error()));
  std::map<std::string, std::uint64_t> counts;
  for (std::string& name : *names) {
    auto count = query_single_row(connection, "SELECT COUNT(*) FROM " + quoted_identifier(name), {}, count_reader);
    if (!count) return std::unexpected(std::move(count.error()));
    // The name is moved only here, after the query text has been built from it.
    counts.emplace(std::move(name), *count);
  }
  return counts;
}

std::expected<std::vector<std::string>, VaultError> collect_column_names(sqlite::Connection& connection,
                                                                         std::string_view table) {
  // Column 1 of table_info is the column's name; column 0 is its position.
  return query_row_list(connection, "PRAGMA table_info(" + quoted_identifier(table) + ")", {},
                        [](const sqlite::Row& row) { return row.get<std::string>(1); });
}

std::expected<EndpointStats, sqlite::Error> read_endpoint_stats(const sqlite::Row& row) {
  auto endpoint = row.get<std::string>(0);
  if (!endpoint) return std::unexpected(std::move(endpoint.error()));
  auto count = row.get<std::int64_t>(1);
  if (!count) return std::unexpected(std::move(count.error()));
  // SUM gives NULL when every value in the group is NULL, so the sum is read as optional.
  auto sum = row.get<std::optional<std::int64_t>>(2);
  if (!sum) return std::unexpected(std::move(sum.error()));
  auto latest = row.get<std::optional<std::string>>(3);
  if (!latest) return std::unexpected(std::move(latest.error()));
  // Clamped before the cast, since -1 would otherwise turn into 18446744073709551615.
  EndpointStats stats{std::move(*endpoint), static_cast<std::uint64_t>(std::max<std::int64_t>(*count, 0)),
                      static_cast<std::uint64_t>(std::max<std::int64_t>(sum->value_or(0), 0)), std::nullopt};
  if (*latest) {
    // A time that does not parse leaves the field empty instead of failing the row, which would
    // fail the whole list.
    if (auto parsed = time::parse_rfc3339(**latest)) stats.latest_fetched_at = *parsed;
  }
  return stats;
}

}  // namespace quillon::vault
