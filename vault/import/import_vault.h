#pragma once
// Importing an export archive as the vault's database. Every check runs before the live database
// is touched: the manifest, its format and schema versions, the vault's identity, the emptiness of
// the current vault (seeded rows left as they were do not count, see seeded_rows.h), then the
// extracted database (never longer than the manifest says), its digest, its integrity and its own
// schema version, and last every raw entry read through once. An older schema is upgraded and the
// `_meta` stamps are written on the extracted copy; only then does it replace `data/primary.db`, and
// the old file stays as `data/primary_pre_import_<ts>.db` (`_2`, `_3` … on a clash). Then the raw
// cache is restored.
//
// The caller must have closed every connection to `data/primary.db` and hold the database-file
// guard exclusively (the `vault_import` command swaps the shared connection for a placeholder).
// `data/primary.db` is never absent on the way: the backup is a hard link of the live file and the
// extracted file is renamed over the live one in one step, then `data/` is forced to disk; only
// where the file system refuses hard links is the live file moved aside first, and moved back when
// the final rename fails. A failure before the final rename leaves the live database as it was and
// removes the extracted file. Once the new database is live the import has succeeded: a raw file
// that the file system then refuses is told in the result (how many were left out, and why), the
// files written before it stay and the one being written is removed.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/fwd.h"
#include "vault/export/export_manifest.h"
#include "vault/import/bounded_extraction.h"
#include "vault/import/seeded_rows.h"
#include "vault/vault_error.h"

namespace quillon::vault {

// What an import did; also the answer of `vault_import` (`raw_files_restored` is not answered).
struct VaultImportResult {
  std::string archive_vault_id;
  std::uint32_t archive_schema_version = 0;
  std::string archive_app_version;
  time::UtcInstant archive_exported_at;             // answered with "+00:00"
  std::vector<std::uint32_t> applied_migrations;    // empty when no upgrade ran
  std::optional<std::filesystem::path> replaced_primary_stash;  // the backup actually used
  std::map<std::string, std::uint64_t> imported_row_counts;    // `metrics_help` included
  std::uint64_t raw_files_restored = 0;
  std::uint64_t raw_files_not_restored = 0;     // left out once the file system refused one
  std::optional<std::string> raw_restore_error;  // why; none when every raw file was restored

  static const json::RecordTable& json_table();
};

struct ImportOptions {
  bool replace_existing = false;          // a vault holding data may be overwritten
  bool allow_different_vault_id = false;  // the archive may come from another vault
  // What a new vault's seeds put in; without it no row is known to be seeded, and every row but the
  // help texts counts as data.
  SeededDatabase seeds;
};

// The moments at which tests stop the process, and the free-space figure they replace.
enum class ImportStep {
  extracted,
  digest_checked,
  upgraded,
  stamped,
  backup_linked,
  before_final_rename,
  after_final_rename,
};
struct ImportHooks {
  std::function<void(ImportStep)> reached = [](ImportStep) {};
  FreeSpaceProbe free_space = free_space_of;
};

// The major number of a format version: the text before its first ".", read as a decimal u32 with
// an optional "+"; anything else counts as 0.
std::uint32_t format_major(std::string_view version);

std::expected<VaultImportResult, VaultError> import_vault(const std::filesystem::path& root,
                                                          std::string_view vault_id,
                                                          const std::filesystem::path& archive,
                                                          const ImportOptions& options, std::string_view app_version,
                                                          const ImportHooks& hooks = {});

// Runs the migrations up to the current schema on the file when `schema_version` is below it;
// answers the versions applied.
std::expected<std::vector<std::uint32_t>, VaultError> upgrade_imported_db(const std::filesystem::path& database,
                                                                         std::uint32_t schema_version,
                                                                         std::string_view vault_id,
                                                                         std::string_view app_version);

}  // namespace quillon::vault
