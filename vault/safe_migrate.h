#pragma once
// The protected schema migration: an automatic snapshot of the live database, a dry run of the
// whole migration on a throw-away copy with an integrity check, and only then the real run and a
// second check, with the snapshot restored when the real run or its check fails.
//
// It opens and closes its own connections one after another, and may restore the snapshot: no
// other connection to `data/primary.db` may be open while it runs a migration.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/sqlite/connection.h"
#include "vault/integrity.h"
#include "vault/migrations/runner.h"
#include "vault/vault_error.h"

namespace quillon::vault {

struct SafeMigrateReport {
  std::vector<std::uint32_t> applied;           // versions applied to the live database
  std::optional<std::string> snapshot_created;  // none when no migration was needed
  std::uint64_t dry_run_duration_ms = 0;        // trial copy, dry run and its removal
  std::uint64_t integrity_duration_ms = 0;      // the check after the real run
  bool stamped_from_legacy = false;             // the real run adopted an unversioned database
  bool was_empty = false;                       // neither a version nor user tables: nothing done
};

// What the procedure runs; tests put their own migration list or a failing check in place.
struct SafeMigrateSteps {
  std::span<const Migration> migrations = MIGRATIONS;
  std::function<std::expected<IntegrityReport, VaultError>(sqlite::Connection&)> post_migration_check =
      run_integrity_check;
};

std::expected<SafeMigrateReport, VaultError> safe_migrate(const std::filesystem::path& root, std::uint32_t target,
                                                          std::string_view vault_id, std::string_view app_version,
                                                          const SafeMigrateSteps& steps = {});

}  // namespace quillon::vault
