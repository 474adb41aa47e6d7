#pragma once
// The raw store's figures, from `raw_index` alone (no file is looked at). Run on the vault's
// connection while the caller holds the Database lock.

#include <cstdint>
#include <expected>

#include "core/sqlite/connection.h"
#include "vault/records/raw_stats.h"
#include "vault/vault_error.h"

namespace quillon::vault {

// The sum of `compressed_bytes`; an empty index or a sum not above 0 gives 0.
std::expected<std::uint64_t, VaultError> raw_total_compressed_bytes(sqlite::Connection& connection);

// Rows, compressed sum, newest `fetched_at` (none when NULL or not RFC 3339) and the same per
// endpoint, by endpoint text.
std::expected<RawStats, VaultError> raw_store_stats(sqlite::Connection& connection);

}  // namespace quillon::vault
