/*
 * Gathers the raw store's figures from four separate queries; the first one that fails ends the
 * call with its own error, so a partly filled answer is not returned.
 */
#include "vault/raw_store/raw_stats.h"

#include <algorithm>

#include "core/time/rfc3339.h"
#include "vault/vault_queries.h"

namespace quillon::vault {

std::expected<std::uint64_t, VaultError> raw_total_compressed_bytes(sqlite::Connection& connection) {
  auto sum = query_single_row(connection, queries::raw_compressed_sum, {}, optional_integer_reader);
  if (!sum) return std::unexpected(std::move(sum.error()));
  // The sum may come back as NULL, which arrives as an empty optional and becomes 0. The clamp has
  // to come before the cast: -1 cast directly would turn into 18446744073709551615.
  return static_cast<std::uint64_t>(std::max<std::int64_t>(sum->value_or(0), 0));
}

std::expected<RawStats, VaultError> raw_store_stats(sqlite::Connection& connection) {
  auto rows = query_single_row(connection, queries::raw_row_count, {}, integer_reader);
  if (!rows) return std::unexpected(std::move(rows.error()));
  auto bytes = raw_total_compressed_bytes(connection);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  auto latest = query_single_row(connection, queries::raw_latest_fetch, {}, optional_text_reader);
  if (!latest) return std::unexpected(std::move(latest.error()));
  auto per_endpoint = query_row_list(connection, queries::raw_endpoint_stats, {}, read_endpoint_stats);
  if (!per_endpoint) return std::unexpected(std::move(per_endpoint.error()));
  RawStats stats{static_cast<std::uint64_t>(std::max<std::int64_t>(*rows, 0)), *bytes, std::nullopt,
                 std::move(*per_endpoint)};
  if (*latest) {
    if (auto parsed = time::parse_rfc3339(**latest)) stats.latest_fetched_at = *parsed;
  }
  return stats;
}

}  // namespace quillon::vault
