#pragma once
// The two shapes in which the vault layer reads its own database, and the fixed statements it
// reads with. A single-row query binds exactly as many parameters as the statement expects (else it
// fails before running), steps once and reads the first row; no row at all is the no-rows failure,
// which the optional form turns into none. A row list reads every row in order and returns nothing
// but the failure when one row does not read. Statements that read nothing run through
// execute_statement(s). Every failure is the Sqlite kind of VaultError.

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"
#include "core/sqlite/row.h"
#include "vault/records/endpoint_stats.h"
#include "vault/vault_error.h"

namespace quillon::vault {

VaultError sqlite_error(const sqlite::Error& error);

// Readers of column 0. A count is unsigned: a negative value fails as out of range.
inline constexpr auto integer_reader = sqlite::first_column<std::int64_t>;
inline constexpr auto count_reader = sqlite::first_column<std::uint64_t>;
inline constexpr auto text_reader = sqlite::first_column<std::string>;

template <class Reader>
std::expected<sqlite::MappedType<Reader>, VaultError> query_single_row(sqlite::Connection& connection,
                                                                       std::string_view sql, sqlite::Params params,
                                                                       Reader&& reader) {
  auto value = connection.query_one(sql, params, std::forward<Reader>(reader));
  if (!value) return std::unexpected(sqlite_error(value.error()));
  return std::move(*value);
}

// The single-row query for callers to whom a missing row means "absent".
template <class Reader>
std::expected<std::optional<sqlite::MappedType<Reader>>, VaultError> query_optional_row(
    sqlite::Connection& connection, std::string_view sql, sqlite::Params params, Reader&& reader) {
  auto value = connection.query_one(sql, params, std::forward<Reader>(reader));
  if (value) return std::optional(std::move(*value));
  if (value.error().kind == sqlite::ErrorKind::no_rows) return std::nullopt;
  return std::unexpected(sqlite_error(value.error()));
}

template <class Reader>
std::expected<std::vector<sqlite::MappedType<Reader>>, VaultError> query_row_list(sqlite::Connection& connection,
                                                                                  std::string_view sql,
                                                                                  sqlite::Params params,
                                                                                  Reader&& reader) {
  auto rows = connection.query_rows(sql, params, std::forward<Reader>(reader));
  if (!rows) return std::unexpected(sqlite_error(rows.error()));
  return std::move(*rows);
}

// Runs one statement that reads nothing; answers the number of rows it changed.
std::expected<std::int64_t, VaultError> execute_statement(sqlite::Connection& connection, std::string_view sql,
                                                          sqlite::Params params = {});

// Runs a text of statements one after the other.
std::expected<void, VaultError> execute_statements(sqlite::Connection& connection, std::string_view sql);

namespace queries {

inline constexpr std::string_view user_version = "PRAGMA user_version";

// SQLite's own tables and `_meta` do not make a database "used".
inline constexpr std::string_view user_table_count =
    "SELECT COUNT(*) FROM sqlite_master\n"
    "         WHERE type = 'table'\n"
    "           AND name NOT LIKE 'sqlite_%'\n"
    "           AND name <> '_meta'";

inline constexpr std::string_view table_count_by_name =
    "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?1";

inline constexpr std::string_view meta_value = "SELECT value FROM _meta WHERE key = ?1";

inline constexpr std::string_view seller_rule_count = "SELECT COUNT(*) FROM response_rules WHERE seller_id = ?1";

inline constexpr std::string_view template_group_id =
    "SELECT id FROM response_template_groups\n"
    "             WHERE name = ?1 AND seller_id = ?2";

inline constexpr std::string_view warehouse_geo_count = "SELECT COUNT(*) FROM wb_warehouse_geo";
inline constexpr std::string_view store_count = "SELECT COUNT(*) FROM wb_stores_data";
inline constexpr std::string_view destination_count = "SELECT COUNT(*) FROM wb_dest_catalog";

}  // namespace queries

// Export, import and CSV export. A table name reaches a statement's text only as a quoted
// identifier, and only after it was found in `sqlite_master`.
namespace queries {

// The tables whose rows an export counts and an import compares: SQLite's own and `_meta` are left
// out (LIKE ignores case, and "_" there stands for any one character).
inline constexpr std::string_view user_table_names =
    "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' AND name <> '_meta' ORDER BY "
    "name";

inline constexpr std::string_view table_or_view_count_by_name =
    "SELECT COUNT(*) FROM sqlite_master WHERE type IN ('table', 'view') AND name = ?1";

}  // namespace queries

// `name` between double quotes, every double quote inside it doubled.
std::string quoted_identifier(std::string_view name);

// The rows of every table `user_table_names` lists, by name in byte order.
std::expected<std::map<std::string, std::uint64_t>, VaultError> count_user_table_rows(sqlite::Connection& connection);

// The column names of a table or view, in the order of "PRAGMA table_info"; empty when it has none.
std::expected<std::vector<std::string>, VaultError> collect_column_names(sqlite::Connection& connection,
                                                                         std::string_view table);

// The raw store's statements. The listing is the base selection followed by the filter pieces a
// query asks for, each binding one anonymous parameter, then the order.
namespace queries {

inline constexpr std::string_view raw_key_count = "SELECT COUNT(*) FROM raw_index WHERE sha256 = ?1";
// In key order, read from the key's own index alone.
inline constexpr std::string_view raw_all_keys = "SELECT sha256 FROM raw_index ORDER BY sha256";
// The nine columns in table order, the fields of RawIndexEntry.
#define QUILLON_RAW_INDEX_COLUMNS \
  "sha256, endpoint, api_version, params_json, seller_id, fetched_at, size_bytes, compressed_bytes, content_type"
inline constexpr std::string_view raw_entry_by_key =
    "SELECT " QUILLON_RAW_INDEX_COLUMNS " FROM raw_index WHERE sha256 = ?1";
inline constexpr std::string_view raw_entry_insert =
    "INSERT OR IGNORE INTO raw_index (" QUILLON_RAW_INDEX_COLUMNS ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)";
inline constexpr std::string_view raw_entry_stored_again = "UPDATE raw_index SET stored_again_at = ?1 WHERE sha256 = ?2";
inline constexpr std::string_view raw_entry_delete = "DELETE FROM raw_index WHERE sha256 = ?1";
inline constexpr std::string_view raw_row_count = "SELECT COUNT(*) FROM raw_index";
inline constexpr std::string_view raw_delete_all = "DELETE FROM raw_index";
inline constexpr std::string_view raw_compressed_sum = "SELECT SUM(compressed_bytes) FROM raw_index";
inline constexpr std::string_view raw_latest_fetch = "SELECT MAX(fetched_at) FROM raw_index";
inline constexpr std::string_view raw_endpoint_stats =
    "SELECT endpoint, COUNT(*), SUM(compressed_bytes), MAX(fetched_at)\n"
    "         FROM raw_index\n"
    "         GROUP BY endpoint\n"
    "         ORDER BY endpoint ASC";
inline constexpr std::string_view raw_listing_base = "SELECT " QUILLON_RAW_INDEX_COLUMNS " FROM raw_index WHERE 1=1";
// The entries last stored before ?1: fetched then and not stored again since.
inline constexpr std::string_view raw_last_stored_before =
    "SELECT " QUILLON_RAW_INDEX_COLUMNS
    " FROM raw_index WHERE COALESCE(stored_again_at, fetched_at) < ?1 ORDER BY fetched_at DESC";
#undef QUILLON_RAW_INDEX_COLUMNS
inline constexpr std::string_view raw_listing_endpoint = " AND endpoint = ?";
inline constexpr std::string_view raw_listing_seller = " AND seller_id = ?";
inline constexpr std::string_view raw_listing_from = " AND fetched_at >= ?";
inline constexpr std::string_view raw_listing_before = " AND fetched_at < ?";
inline constexpr std::string_view raw_listing_order = " ORDER BY fetched_at DESC";

}  // namespace queries

// Column 0 as an optional integer and as an optional text.
inline constexpr auto optional_integer_reader = sqlite::first_column<std::optional<std::int64_t>>;
inline constexpr auto optional_text_reader = sqlite::first_column<std::optional<std::string>>;

// One line of queries::raw_endpoint_stats: a negative count reads 0, a NULL or non-positive sum 0, and
// a NULL or non-RFC 3339 latest time none.
std::expected<EndpointStats, sqlite::Error> read_endpoint_stats(const sqlite::Row& row);

}  // namespace quillon::vault
