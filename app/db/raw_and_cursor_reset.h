#pragma once
// The last steps of both full clearings (`clear_database` without a period, `wipe_cabinet_data`):
// the raw store emptied and the synchronisation cursors reset under one hold of the database
// lock, so that no other storage operation sees the raw index empty but the cursors still set.
// Nothing is undone on a failure: a failed cursor reset leaves the raw store empty.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

#include "app/db/database.h"
#include "vault/raw_store/raw_gc.h"

namespace quillon::db {

struct RawAndCursorReset {
  vault::RawClearCounts raw;
  std::int64_t cursors = 0;  // rows of `sync_cursors` reset
};

// Fails with the lock's refusal ("db mutex poisoned"), touching nothing, or with
// "Ошибка очистки raw_layer: " / "Ошибка сброса sync_cursors: " and the vault error's text.
std::expected<RawAndCursorReset, std::string> reset_raw_store_and_cursors(Database& database,
                                                                          const std::filesystem::path& vault_root);

}  // namespace quillon::db
