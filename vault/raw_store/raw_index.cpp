/*
 * Turns rows of the raw index into RawIndexEntry values and runs the lookups and the filtered
 * listing. The single lookup and the listing both hand raw_entry_from_row to a query helper, so
 * their SELECTs must give the same nine columns in the same order. Instants become text through
 * raw_fetched_at_text on the way into a query and are parsed back when a row is read.
 */
#include "vault/raw_store/raw_index.h"

#include <string>

#include "core/sqlite/param.h"
#include "core/time/rfc3339.h"
#include "vault/vault_queries.h"

namespace quillon::vault {
namespace {

// T is deduced from the field, so the member's declared type picks the conversion. On failure the
// field keeps its old value.
template <class T>
std::expected<void, sqlite::Error> read_column(const sqlite::Row& row, int index, T& field) {
  auto value = row.get<T>(index);
  if (!value) return std::unexpected(std::move(value.error()));
  field = std::move(*value);
  return {};
}

// Parse failures are turned into the same error type as a failed column read, so the caller passes
// on either without telling them apart.
std::expected<time::UtcInstant, sqlite::Error> read_fetched_at(const sqlite::Row& row) {
  constexpr int column = 5;
  auto text = row.get<std::string>(column);
  if (!text) return std::unexpected(std::move(text.error()));
  auto instant = time::parse_rfc3339(*text);
  if (!instant) {
    return std::unexpected(sqlite::Error{sqlite::ErrorKind::invalid_column_type, 0,
                                         "Conversion error from type Text at index: 5, " + instant.error()});
  }
  return *instant;
}

}  // namespace

std::expected<RawIndexEntry, sqlite::Error> raw_entry_from_row(const sqlite::Row& row) {
  RawIndexEntry entry;
  std::expected<void, sqlite::Error> read;
  // The chain stops at the first column that fails, and `read` then holds that column's error.
  if (!(read = read_column(row, 0, entry.sha256)) || !(read = read_column(row, 1, entry.endpoint)) ||
      !(read = read_column(row, 2, entry.api_version)) || !(read = read_column(row, 3, entry.params_json)) ||
      !(read = read_column(row, 4, entry.seller_id))) {
    return std::unexpected(std::move(read.error()));
  }
  auto fetched_at = read_fetched_at(row);
  if (!fetched_at) return std::unexpected(std::move(fetched_at.error()));
  entry.fetched_at = *fetched_at;
  if (!(read = read_column(row, 6, entry.size_bytes)) || !(read = read_column(row, 7, entry.compressed_bytes)) ||
      !(read = read_column(row, 8, entry.content_type))) {
    return std::unexpected(std::move(read.error()));
  }
  return entry;
}

std::string raw_fetched_at_text(time::UtcInstant instant) { return time::format_rfc3339_utc_offset(instant); }

std::expected<bool, VaultError> raw_key_exists(sqlite::Connection& connection, std::string_view key) {
  auto count = query_single_row(connection, queries::raw_key_count, {key}, integer_reader);
  if (!count) return std::unexpected(std::move(count.error()));
  return *count > 0;
}

std::expected<std::optional<RawIndexEntry>, VaultError> get_raw_entry(sqlite::Connection& connection,
                                                                      std::string_view key) {
  return query_optional_row(connection, queries::raw_entry_by_key, {key}, raw_entry_from_row);
}

std::expected<std::vector<RawIndexEntry>, VaultError> list_raw_entries(sqlite::Connection& connection,
                                                                       const RawQuery& query) {
  // Each filter appends its SQL fragment and its parameter together, so the parameters stay in the
  // order of the fragments. With only seller_id and fetched_before set, the text is base, seller,
  // before, order, and the two parameters are the seller and the bound's text.
  std::string sql(queries::raw_listing_base);
  std::vector<sqlite::Param> params;
  // The bound texts must outlive the query.
  std::string from_text;
  std::string before_text;
  if (query.endpoint) {
    sql += queries::raw_listing_endpoint;
    params.emplace_back(*query.endpoint);
  }
  if (query.seller_id) {
    sql += queries::raw_listing_seller;
    params.emplace_back(*query.seller_id);
  }
  if (query.fetched_from) {
    sql += queries::raw_listing_from;
    from_text = raw_fetched_at_text(*query.fetched_from);
    params.emplace_back(from_text);
  }
  if (query.fetched_before) {
    sql += queries::raw_listing_before;
    before_text = raw_fetched_at_text(*query.fetched_before);
    params.emplace_back(before_text);
  }
  // The ordering goes last, after whichever conditions were added.
  sql += queries::raw_listing_order;
  return query_row_list(connection, sql, sqlite::Params(std::span<const sqlite::Param>(params)), raw_entry_from_row);
}

}  // namespace quillon::vault
