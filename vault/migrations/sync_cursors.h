#pragma once
// The cursors of the incremental synchronisation (table sync_cursors, schema version 4).

#include <cstdint>
#include <expected>

#include "core/sqlite/connection.h"
#include "vault/vault_error.h"

namespace quillon::vault {

// Every cursor of every endpoint and seller loses its progress (last success, cursor token, last
// attempt, last error); `overlap_days` stays. Answers the number of rows changed. The wipes of the
// seller's data call it.
std::expected<std::int64_t, VaultError> reset_sync_cursors(sqlite::Connection& connection);

}  // namespace quillon::vault
