#pragma once
// Turning a snapshot back into a database. Verification decompresses it into a temporary file next
// to it, runs the full integrity check there and records the outcome in the index; restore puts it
// in place of `data/primary.db`, keeping the live file as a dated backup that nothing removes.

#include <expected>
#include <filesystem>
#include <functional>
#include <string_view>
#include <system_error>

#include "vault/integrity.h"
#include "vault/vault_error.h"

namespace quillon::vault {

// Needs no connection of the caller; the live database stays in use meanwhile. A report whose `ok`
// is false is an answer, recorded as `integrity_ok` false, not an error.
std::expected<IntegrityReport, VaultError> verify_snapshot(const std::filesystem::path& root, std::string_view id);

// The last step of a restore, moving the decompressed copy to `primary.db`; tests put a failing
// one in its place.
using FinalRename = std::function<std::error_code(const std::filesystem::path& from, const std::filesystem::path& to)>;
std::error_code rename_into_place(const std::filesystem::path& from, const std::filesystem::path& to);

// No connection to `data/primary.db` may be open while this runs: the file is moved aside and its
// side files are deleted. It never opens the restored database; reopening is the caller's task.
// When the final rename fails the backup is moved back to `primary.db` (best effort) and the
// rename's error is answered. The index and the snapshot file are never changed.
std::expected<void, VaultError> restore_snapshot(const std::filesystem::path& root, std::string_view id,
                                                 const FinalRename& final_rename = rename_into_place);

}  // namespace quillon::vault
