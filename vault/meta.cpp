/*
 * Reads and writes the `_meta` rows through one shared upsert. Setting up a database creates the
 * table, writes the starting keys one by one and sets the user version last, so a failure on a key
 * returns before that version is touched.
 */
#include "vault/meta.h"

#include "core/time/clock.h"
#include "core/time/rfc3339.h"
#include "vault/migrations/schema_version.h"
#include "vault/vault_queries.h"

namespace quillon::vault {

namespace {

// The conflict clause relies on `key` being the primary key. The column default for updated_at
// applies only to inserts, so the update sets it explicitly. That time comes from SQLite's clock
// and has no offset, unlike the values meta_time_now gives.
constexpr std::string_view upsert =
    "INSERT INTO _meta (key, value, updated_at)\n"
    "         VALUES (?1, ?2, datetime('now'))\n"
    "         ON CONFLICT(key) DO UPDATE SET\n"
    "            value = excluded.value,\n"
    "            updated_at = excluded.updated_at";

}  // namespace

std::string meta_time_now() { return time::format_rfc3339_utc_offset(time::active_clock().now().utc); }

std::expected<void, VaultError> meta_set(sqlite::Connection& connection, std::string_view key,
                                         std::string_view value) {
  auto written = execute_statement(connection, upsert, {key, value});
  if (!written) return std::unexpected(std::move(written.error()));
  return {};
}

std::expected<void, VaultError> init_meta(sqlite::Connection& connection, std::string_view vault_id,
                                          std::string_view app_version) {
  if (auto created = execute_statements(connection, meta_table_ddl); !created) return created;
  // Taken once, so created_at and last_migration_at hold the same instant.
  const std::string now = meta_time_now();
  const std::pair<std::string_view, std::string_view> keys[] = {
      {"vault_id", vault_id},
      {"schema_version", "1"},
      {"created_at", now},
      {"created_by_version", app_version},
      {"last_migration_at", now},
      {"last_app_version", app_version},
      {"default_seller_id", "1"},
  };
  for (const auto& [key, value] : keys) {
    if (auto written = meta_set(connection, key, value); !written) return written;
  }
  return write_user_version(connection, 1);
}

std::expected<std::optional<std::string>, VaultError> meta_get(sqlite::Connection& connection, std::string_view key) {
  // Selecting from a missing table is an SQLite error, so the table is looked up first to answer
  // none instead.
  auto tables = query_single_row(connection, queries::table_count_by_name, {"_meta"}, integer_reader);
  if (!tables) return std::unexpected(std::move(tables.error()));
  if (*tables <= 0) return std::nullopt;
  return query_optional_row(connection, queries::meta_value, {key}, text_reader);
}

}  // namespace quillon::vault
