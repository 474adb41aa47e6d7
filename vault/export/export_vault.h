#pragma once
// The zip export of a vault: a VACUUM INTO copy of the live database, its row counts, digest and
// length in the manifest, the copy and (on request) every raw-cache file in
// `exports/quillon_<id8>_<stamp>.zip`.
//
// Needs no lock of the caller and never uses the shared Database: it opens short-lived connections
// of its own (the live file for VACUUM INTO and for `_meta`, the copy for the counts), holding the
// database-file guard shared while it opens the live file, so a restore or import cannot move that
// file away meanwhile. It first removes what cut creations left (cut_leftovers.h). The temporary
// copy `exports/export_temp_<stamp>.db` is gone after every outcome, and the archive takes its name
// only once whole (it is written as "<archive>.tmp"); `_meta` `last_export_at` and `last_export_path` change only after the archive is complete,
// and a failure to write them is ignored. Two exports in one second share their names: the later
// archive replaces the earlier.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "core/json/fwd.h"
#include "core/time/instant.h"
#include "vault/export/export_zip.h"
#include "vault/vault_error.h"

namespace quillon::vault {

// What an export wrote; also the answer of `vault_export`.
struct VaultExportResult {
  std::filesystem::path path;  // answered as text, bytes that are not UTF-8 as U+FFFD
  std::uint64_t zip_size_bytes = 0;
  std::string primary_db_sha256;
  std::uint64_t primary_db_size_bytes = 0;
  std::uint32_t schema_version = 0;
  std::map<std::string, std::uint64_t> row_counts;
  time::UtcInstant exported_at;  // answered with "+00:00"
  bool include_raw = false;

  static const json::RecordTable& json_table();
};

// What every export archive's name starts with, before the vault id's first 8 characters.
inline constexpr std::string_view export_archive_prefix = "quillon_";

// "3f2a9c1e" of "3f2a9c1e-5b7d-…": the id without "-", cut to 8 characters.
std::string vault_id8(std::string_view vault_id);

// The moments at which tests stop an export: the temporary copy is taken; the archive is in place
// and the copy not yet removed.
enum class ExportStep { copied, in_place };
struct ExportHooks {
  std::function<void(ExportStep)> reached = [](ExportStep) {};
};

// `max_entry_bytes` lets tests reach the zip size limit with small files.
std::expected<VaultExportResult, VaultError> export_vault(const std::filesystem::path& root, std::string_view vault_id,
                                                          bool include_raw, std::string_view app_version,
                                                          std::uint64_t max_entry_bytes = zip32_max_entry_bytes,
                                                          const ExportHooks& hooks = {});

}  // namespace quillon::vault
