/*
 * Makes a vault's export: takes a temporary copy of the live database, counts and digests that
 * copy into a manifest, has the archive built from the two, then notes the export in the live
 * database. The digest, length and row counts all come from the copy, so they describe the
 * database that goes into the archive even if the vault is written to meanwhile. A failed step
 * ends the export with its error; only the note's failure is dropped.
 */
#include "vault/export/export_vault.h"

#include <future>
#include <mutex>
#include <shared_mutex>

#include "core/hash/sha256.h"
#include "core/json/record.h"
#include "core/sqlite/row.h"
#include "core/text/utf8.h"
#include "core/time/clock.h"
#include "core/time/pattern.h"
#include "core/time/rfc3339.h"
#include "vault/cut_leftovers.h"
#include "vault/export/answer_forms.h"
#include "vault/export/raw_cache_listing.h"
#include "vault/export/temporary_file_guard.h"
#include "vault/file_access.h"
#include "vault/meta.h"
#include "vault/migrations/schema_version.h"
#include "vault/snapshots/remove_if_present.h"
#include "vault/snapshots/snapshot_locks.h"
#include "vault/vacuum.h"
#include "vault/vault_connection.h"
#include "vault/vault_layout.h"
#include "vault/vault_queries.h"

namespace quillon::vault {

namespace fs = std::filesystem;

namespace {

// VACUUM INTO writes its copy with the connection's synchronous level. The copy is temporary and
// read back at once, so waiting for it to reach the disk only slows the export; the level is put
// back before the connection closes, whose checkpoint must still be durable.
std::expected<void, sqlite::Error> vacuum_without_sync(sqlite::Connection& live, const fs::path& copy) {
  auto level = live.query_one("PRAGMA synchronous", {}, sqlite::first_column<std::int64_t>);
  if (!level) return std::unexpected(std::move(level.error()));
  if (auto relaxed = live.execute_batch("PRAGMA synchronous = OFF"); !relaxed) return relaxed;
  auto copied = vacuum_into(live, copy);
  // Runs after a failed copy too, so the connection never closes at OFF without an attempt to
  // restore it. When both fail, the copy's error is the one reported.
  auto restored = live.execute_batch("PRAGMA synchronous = " + std::to_string(*level));
  if (!copied) return copied;
  return restored;
}

std::expected<void, VaultError> copy_live_database(const fs::path& root, const fs::path& copy) {
  // Declared before the connection and so released after it: the live file is closed, checkpoint
  // included, before a restore or import may move it.
  std::shared_lock file_guard(database_file_guard());
  auto live = open_vault_connection(vault_db_path(root));
  if (!live) return std::unexpected(std::move(live.error()));
  if (auto copied = vacuum_without_sync(*live, copy); !copied) return std::unexpected(sqlite_error(copied.error()));
  return {};
}

// The copy's schema version and row counts, in `manifest`.
std::expected<void, VaultError> describe_copy(const fs::path& copy, ExportManifest& manifest) {
  auto connection = open_vault_connection(copy);
  if (!connection) return std::unexpected(std::move(connection.error()));
  auto version = read_user_version(*connection);
  if (!version) return std::unexpected(std::move(version.error()));
  manifest.schema_version = *version;
  auto counts = count_user_table_rows(*connection);
  if (!counts) return std::unexpected(std::move(counts.error()));
  manifest.primary_db.row_counts = std::move(*counts);
  return {};
}

std::expected<void, VaultError> measure_copy(const fs::path& copy, PrimaryDbEntry& entry) {
  std::error_code cause;
  entry.size_bytes = fs::file_size(copy, cause);
  if (cause) return std::unexpected(io_error_at(copy, cause));
  auto digest = hash::sha256_file(copy);
  if (!digest) return std::unexpected(io_error_at(copy, digest.error()));
  entry.sha256 = std::move(*digest);
  return {};
}

// Best effort: the export stands whether or not the live database takes the note.
void note_export(const fs::path& root, time::UtcInstant exported_at, const fs::path& archive) {
  std::shared_lock file_guard(database_file_guard());
  auto live = open_vault_connection(vault_db_path(root));
  if (!live) return;
  // The time goes in first, and the path only if that worked, so a failed first write leaves both
  // older values in place.
  if (!meta_set(*live, "last_export_at", time::format_rfc3339_utc_offset(exported_at))) return;
  (void)meta_set(*live, "last_export_path", text::decode_lossy(archive.native()));
}

}  // namespace

const json::RecordTable& VaultExportResult::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"VaultExportResult", {
      field<&VaultExportResult::path>("path", lossy_path_codec),
      field<&VaultExportResult::zip_size_bytes>("zip_size_bytes"),
      field<&VaultExportResult::primary_db_sha256>("primary_db_sha256"),
      field<&VaultExportResult::primary_db_size_bytes>("primary_db_size_bytes"),
      field<&VaultExportResult::schema_version>("schema_version"),
      field<&VaultExportResult::row_counts>("row_counts"),
      field<&VaultExportResult::exported_at>("exported_at", offset_instant_codec),
      field<&VaultExportResult::include_raw>("include_raw"),
  }};
  return table;
}

std::string vault_id8(std::string_view vault_id) {
  std::string id8;
  // Dashes are skipped without counting towards the 8, so "ab-cd" gives "abcd". An id with fewer
  // than 8 other characters is used whole, not padded.
  for (const char c : vault_id) {
    if (id8.size() == 8) break;
    if (c != '-') id8 += c;
  }
  return id8;
}

std::expected<VaultExportResult, VaultError> export_vault(const fs::path& root, std::string_view vault_id,
                                                          bool include_raw, std::string_view app_version,
                                                          std::uint64_t max_entry_bytes, const ExportHooks& hooks) {
  // Kept in a local until the function returns. The removal has to come before this export creates
  // its own temporary files, which look like the leftovers it clears.
  const FilesInProgress in_progress = remove_leftovers_and_hold(root);
  const fs::path exports = vault_exports_dir(root);
  if (auto created = create_folders(exports); !created) return std::unexpected(std::move(created.error()));
  // Read once, so that the stamp in both file names, the manifest, the note and the answer all
  // give the same moment.
  const time::UtcInstant now = time::active_clock().now().utc;
  const std::string stamp = time::format_pattern(now, time::archive_stamp_form);
  const fs::path archive = exports / (std::string(export_archive_prefix) + vault_id8(vault_id) + "_" + stamp + ".zip");
  const fs::path copy = exports / ("export_temp_" + stamp + ".db");
  TemporaryFileGuard remove_copy(copy);  // gone after every outcome
  // VACUUM INTO refuses a target that already holds data, so a copy left under this stamp has to
  // go first.
  if (auto removed = remove_if_present(copy); !removed) return std::unexpected(std::move(removed.error()));

  if (auto copied = copy_live_database(root, copy); !copied) return std::unexpected(std::move(copied.error()));
  hooks.reached(ExportStep::copied);
  ExportManifest manifest{.exported_at = now, .app_version = std::string(app_version),
                          .vault_id = std::string(vault_id), .include_raw = include_raw};
  // The digest reads the file while SQLite counts the rows: each keeps one core busy.
  auto measuring = std::async(std::launch::async, [&] { return measure_copy(copy, manifest.primary_db); });
  auto described = describe_copy(copy, manifest);
  // The task writes `size_bytes` and `sha256` while describe_copy writes `schema_version` and
  // `row_counts`: separate members of one manifest, so no lock is needed. A new member filled by
  // both would need one. The wait comes before either error is looked at, since the task holds
  // references to `copy` and `manifest`, and nothing may read the digest until it is over.
  auto measured = measuring.get();
  if (!described) return std::unexpected(std::move(described.error()));
  if (!measured) return std::unexpected(std::move(measured.error()));
  std::vector<RawCacheFile> raw_files;
  if (include_raw) {
    auto listed = list_raw_cache_files(root);
    if (!listed) return std::unexpected(std::move(listed.error()));
    raw_files = std::move(*listed);
    // Set even when the listing is empty, so a requested raw cache without files still gets its
    // summary, while an export without raw files leaves the key out. Files of 100 and 250 bytes
    // add 350 to the total.
    RawCacheEntry summary{.file_count = raw_files.size()};
    for (const RawCacheFile& file : raw_files) summary.total_size_bytes += file.size_bytes;
    manifest.raw_cache = summary;
  }
  // The manifest has to be complete by now: its text is made at the start of this call, and later
  // changes to the struct would not reach the archive.
  if (auto written = write_export_zip(archive, manifest, copy, raw_files, max_entry_bytes); !written) {
    return std::unexpected(std::move(written.error()));
  }
  hooks.reached(ExportStep::in_place);
  note_export(root, now, archive);

  std::error_code cause;
  const std::uint64_t zip_size = fs::file_size(archive, cause);
  if (cause) return std::unexpected(io_error_at(archive, cause));
  // `row_counts` can be moved out because the manifest has no further use once the archive is
  // written.
  return VaultExportResult{.path = archive,
                           .zip_size_bytes = zip_size,
                           .primary_db_sha256 = manifest.primary_db.sha256,
                           .primary_db_size_bytes = manifest.primary_db.size_bytes,
                           .schema_version = manifest.schema_version,
                           .row_counts = std::move(manifest.primary_db.row_counts),
                           .exported_at = now,
                           .include_raw = include_raw};
}

}  // namespace quillon::vault
