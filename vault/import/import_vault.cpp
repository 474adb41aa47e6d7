/*
 * Replaces the vault's database with the one from an export archive, then restores the raw cache.
 * import_vault works on a copy extracted beside the live file: the manifest decides whether to
 * start, then the copy is checked against its digest, tested by SQLite, migrated and stamped with
 * this vault's id. Only then does put_in_place keep the old database under a backup name and
 * rename the copy over the live one. The order matters, because each step builds on what the
 * earlier ones established, and their refusals come before the live file is replaced. Raw-cache
 * trouble after the rename is reported inside the result.
 */
#include "vault/import/import_vault.h"

#include <cerrno>
#include <charconv>

#include <fmt/format.h>

#include <unistd.h>

#include "core/hash/sha256.h"
#include "core/json/record.h"
#include "vault/export/answer_forms.h"
#include "vault/export/temporary_file_guard.h"
#include "vault/export/zip_archive.h"
#include "vault/file_access.h"
#include "vault/import/raw_cache_restore.h"
#include "vault/integrity.h"
#include "vault/meta.h"
#include "vault/migrations/runner.h"
#include "vault/migrations/schema_version.h"
#include "vault/remove_file_quietly.h"
#include "vault/snapshots/file_stamp.h"
#include "vault/snapshots/remove_if_present.h"
#include "vault/snapshots/rename_no_replace.h"
#include "vault/vault_connection.h"
#include "vault/vault_layout.h"
#include "vault/vault_queries.h"

namespace quillon::vault {

namespace fs = std::filesystem;

namespace {

// A manifest is a few kilobytes; a larger one is not read into memory at all.
constexpr zip_uint64_t max_manifest_bytes = 1 << 20;

VaultError malformed(std::string detail) { return {VaultError::ManifestMalformed{std::move(detail)}}; }

std::expected<std::string, VaultError> read_manifest_entry(zip_t* archive) {
  ZipEntryReader entry(zip_fopen(archive, std::string(manifest_entry_name).c_str(), 0));
  if (!entry) return std::unexpected(malformed("manifest.json not found in ZIP: " +
                                               std::string(zip_error_strerror(zip_get_error(archive)))));
  zip_stat_t stat;
  // Refuses by the declared size before reading any of the text. That figure may be absent or
  // untrue, so the loop also counts what really arrives.
  if (zip_stat(archive, std::string(manifest_entry_name).c_str(), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) &&
      stat.size > max_manifest_bytes) {
    return std::unexpected(malformed("manifest.json read: entry of " + std::to_string(stat.size) +
                                     " bytes is larger than 1048576"));
  }
  std::string text;
  char block[8192];
  while (true) {
    const zip_int64_t count = zip_fread(entry.get(), block, sizeof block);
    if (count < 0) return std::unexpected(malformed("manifest.json read: " + std::string(zip_file_strerror(entry.get()))));
    if (count == 0) break;
    text.append(block, static_cast<std::size_t>(count));
    // Tested after each block, so the text never grows beyond 1048576 + 8192 = 1056768 bytes;
    // exactly 1048576 still passes.
    if (text.size() > max_manifest_bytes) {
      return std::unexpected(malformed("manifest.json read: entry is larger than 1048576 bytes"));
    }
  }
  return text;
}

std::expected<ExportManifest, VaultError> read_archive_manifest(const fs::path& archive_path) {
  auto archive = open_archive_for_reading(archive_path);
  if (!archive) return std::unexpected(std::move(archive.error()));
  auto text = read_manifest_entry(archive->get());
  if (!text) return std::unexpected(std::move(text.error()));
  auto manifest = read_manifest(*text);
  if (!manifest) return std::unexpected(malformed("manifest.json parse: " + manifest.error()));
  return std::move(*manifest);
}

// Judges the manifest's claims alone, before the database is extracted. The first mismatch is the
// one reported: an archive with both a newer format and another vault's id fails as
// ManifestTooNew.
std::expected<void, VaultError> check_manifest(const ExportManifest& manifest, std::string_view vault_id,
                                               const ImportOptions& options) {
  // Only the major number counts: if our version were 1.2, an archive of 1.9 would pass and one of
  // 2.0 would be refused.
  if (format_major(manifest.format_version) > format_major(manifest_format_version)) {
    return std::unexpected(VaultError{
        VaultError::ManifestTooNew{manifest.format_version, std::string(manifest_format_version)}});
  }
  if (manifest.schema_version > CURRENT_SCHEMA_VERSION) {
    return std::unexpected(
        VaultError{VaultError::SchemaVersionMismatch{manifest.schema_version, CURRENT_SCHEMA_VERSION}});
  }
  if (!options.allow_different_vault_id && manifest.vault_id != vault_id) {
    return std::unexpected(VaultError{VaultError::VaultIdMismatch{manifest.vault_id, std::string(vault_id)}});
  }
  return {};
}

// The rows of the live database that are the seller's, against what a new vault's seeds put in.
std::expected<void, VaultError> check_empty(const fs::path& live, const SeededDatabase& seeds) {
  if (!has_metadata(live)) return {};
  auto connection = open_vault_connection(live);
  if (!connection) return std::unexpected(std::move(connection.error()));
  // The live rows are counted against a second database that stands for a new vault. Without a
  // callback that is an in-memory one, gone when its connection closes.
  auto seeded = seeds ? seeds() : open_vault_connection(":memory:");
  if (!seeded) return std::unexpected(std::move(seeded.error()));
  auto data = count_data_rows(*connection, *seeded);
  if (!data) return std::unexpected(std::move(data.error()));
  std::uint64_t rows = 0;
  // Two tables with 3 and 2 rows give ImportRefused{5, 2}: the sum, then the number of tables.
  for (const auto& [table, count] : *data) rows += count;
  if (rows > 0) return std::unexpected(VaultError{VaultError::ImportRefused{rows, data->size()}});
  return {};
}

// Never more than the manifest's length of the database: a longer entry is refused at its next byte.
std::expected<void, VaultError> extract_database(const fs::path& archive_path, const fs::path& target,
                                                 std::uint64_t manifest_size, const FreeSpaceProbe& free_space) {
  auto archive = open_archive_for_reading(archive_path);
  if (!archive) return std::unexpected(std::move(archive.error()));
  const zip_int64_t index = zip_name_locate(archive->get(), std::string(primary_db_entry_name).c_str(), 0);
  if (index < 0) {
    return std::unexpected(malformed("data/primary.db not found in ZIP: " +
                                     std::string(zip_error_strerror(zip_get_error(archive->get())))));
  }
  auto extracted = extract_entry(archive->get(), static_cast<zip_uint64_t>(index), target, free_space, manifest_size);
  // longer_than_known has its own category, so this matches only an entry that outgrew the
  // manifest. With 4096 in the manifest and at least as much declared by the archive, byte 4097
  // leads here. An entry that ends sooner is left to check_digest.
  if (!extracted && extracted.error() == longer_than_known()) {
    return std::unexpected(VaultError{VaultError::IntegrityCheckFailed{
        fmt::format("{} holds more than the {} bytes its manifest declares", primary_db_entry_name, manifest_size)}});
  }
  if (!extracted) return std::unexpected(io_error_at(target, extracted.error()));
  return {};
}

std::expected<void, VaultError> check_digest(const fs::path& file, const std::string& expected) {
  auto digest = hash::sha256_file(file);
  if (!digest) return std::unexpected(io_error_at(file, digest.error()));
  // Compared as text, so the manifest must spell the digest exactly as sha256_file does, letter
  // case included.
  if (*digest != expected) {
    return std::unexpected(VaultError{
        VaultError::IntegrityCheckFailed{"sha256 mismatch: manifest=" + expected + ", extracted=" + *digest}});
  }
  return {};
}

// The file's own schema version once its integrity is known: what the manifest claims decides
// nothing about what goes live.
std::expected<std::uint32_t, VaultError> check_extracted_database(const fs::path& file) {
  auto connection = open_vault_connection(file);
  if (!connection) return std::unexpected(std::move(connection.error()));
  // A matching digest shows only that this is the file the manifest describes; it may have been
  // damaged before it was exported. The full check reads the database itself.
  auto report = run_integrity_pragma(*connection, "PRAGMA integrity_check", IntegrityKind::full);
  if (!report) return std::unexpected(std::move(report.error()));
  if (!report->ok) {
    return std::unexpected(VaultError{
        VaultError::IntegrityCheckFailed{"imported DB failed PRAGMA integrity_check: " + display_text(*report)}});
  }
  auto version = read_user_version(*connection);
  if (!version) return std::unexpected(std::move(version.error()));
  if (*version > CURRENT_SCHEMA_VERSION) {
    return std::unexpected(VaultError{VaultError::SchemaVersionMismatch{*version, CURRENT_SCHEMA_VERSION}});
  }
  return *version;
}

// The outcome of back_up_live. No path means there was no live file; live_moved is set only
// together with a path, which put_in_place relies on when it moves the file back.
struct Backup {
  std::optional<fs::path> path;
  bool live_moved = false;  // the file system took no hard link, so the live name is empty now
};

// The answers of link taken to mean that the file system offers no hard links. Another cause, such
// as a full disk, ends the import.
bool links_refused(int cause) { return cause == EPERM || cause == EOPNOTSUPP || cause == ENOSYS; }

// A second name for the live file, so that it keeps its own name until the final rename.
std::expected<Backup, VaultError> back_up_live(const fs::path& root, const std::string& stamp,
                                               const fs::path& staging) {
  // Links the live file under the staging name, then has move_aside turn that into the lasting
  // backup name. If links are refused, the live file itself is moved, and the vault has no
  // database under its usual name until the rename in put_in_place.
  const fs::path live = vault_db_path(root);
  if (!has_metadata(live)) return Backup{};
  const std::string stem = "primary_pre_import_" + stamp;
  // link fails with EEXIST on a taken name, so a leftover has to go first.
  remove_file_quietly(staging);
  if (::link(live.c_str(), staging.c_str()) == 0) {
    MovedAside moved = move_aside(staging, vault_data_dir(root), stem, ".db");
    if (moved.error) {
      remove_file_quietly(staging);
      return std::unexpected(io_error_at(live, moved.error));
    }
    return Backup{moved.path, false};
  }
  // Read straight after link, before another call can change errno.
  const int cause = errno;
  if (!links_refused(cause)) return std::unexpected(io_error_at(live, {cause, std::generic_category()}));
  MovedAside moved = move_aside(live, vault_data_dir(root), stem, ".db");
  if (moved.error) return std::unexpected(io_error_at(live, moved.error));
  return Backup{moved.path, true};
}

std::expected<std::optional<fs::path>, VaultError> put_in_place(const fs::path& root, const fs::path& extracted,
                                                                const std::string& stamp, const ImportHooks& hooks) {
  const fs::path live = vault_db_path(root);
  // The bytes must be on disk before the live name points to them; otherwise a power cut after the
  // rename could leave that name on an incomplete file.
  if (const std::error_code failed = sync_to_disk(extracted)) return std::unexpected(io_error_at(extracted, failed));
  auto backup = back_up_live(root, stamp, extracted.native() + ".backup");
  if (!backup) return std::unexpected(std::move(backup.error()));
  hooks.reached(ImportStep::backup_linked);
  // These belong to the old database. SQLite could take a leftover write-ahead log for the new
  // file's own, so both go before the rename and not after it.
  for (const fs::path& side : {vault_db_wal_path(root), vault_db_shm_path(root)}) {
    if (auto removed = remove_if_present(side); !removed) return std::unexpected(std::move(removed.error()));
  }
  hooks.reached(ImportStep::before_final_rename);
  std::error_code cause;
  // import_vault puts both names in the same folder, so the rename is one atomic step: whoever
  // opens the live name never meets a half-written database.
  fs::rename(extracted, live, cause);
  if (cause) {
    // Gives the old database its name back if it had been moved; with a hard link it never lost
    // it. The result is dropped, because the caller is told the rename's cause.
    if (backup->live_moved) (void)rename_no_replace(*backup->path, live);
    return std::unexpected(io_error_at(live, cause));
  }
  hooks.reached(ImportStep::after_final_rename);
  // The rename is a change to the folder, so the folder is synced as well for it to survive a
  // power cut.
  if (const std::error_code failed = sync_to_disk(vault_data_dir(root))) {
    return std::unexpected(io_error_at(vault_data_dir(root), failed));
  }
  return backup->path;
}

// The vault keeps its own identity; the archive's is noted beside it. Answers the row counts.
std::expected<std::map<std::string, std::uint64_t>, VaultError> stamp_imported(const fs::path& database,
                                                                              std::string_view vault_id,
                                                                              const ExportManifest& manifest) {
  auto connection = open_vault_connection(database);
  if (!connection) return std::unexpected(std::move(connection.error()));
  const std::pair<std::string_view, std::string> stamps[] = {
      {"vault_id", std::string(vault_id)},
      {"imported_from_vault_id", manifest.vault_id},
      {"imported_at", meta_time_now()},
  };
  // A failure part way returns at once; the half-stamped copy is not live yet, and import_vault's
  // guard removes it.
  for (const auto& [key, value] : stamps) {
    if (auto set = meta_set(*connection, key, value); !set) return std::unexpected(std::move(set.error()));
  }
  // Counted after the migrations, so the figures describe the database that goes live and not the
  // one in the archive.
  return count_user_table_rows(*connection);
}

}  // namespace

const json::RecordTable& VaultImportResult::json_table() {
  using namespace json::fields;
  // Built on the first call and kept. The keys are spelled out apart from the members, so renaming
  // a member leaves the JSON unchanged.
  static const json::RecordTable table{"VaultImportResult", {
      field<&VaultImportResult::archive_vault_id>("archive_vault_id"),
      field<&VaultImportResult::archive_schema_version>("archive_schema_version"),
      field<&VaultImportResult::archive_app_version>("archive_app_version"),
      field<&VaultImportResult::archive_exported_at>("archive_exported_at", offset_instant_codec),
      field<&VaultImportResult::applied_migrations>("applied_migrations"),
      field<&VaultImportResult::replaced_primary_stash>("replaced_primary_stash", lossy_optional_path_codec),
      field<&VaultImportResult::imported_row_counts>("imported_row_counts"),
      field<&VaultImportResult::raw_files_restored>("raw_files_restored", defaulted, not_written),
      field<&VaultImportResult::raw_files_not_restored>("raw_files_not_restored"),
      field<&VaultImportResult::raw_restore_error>("raw_restore_error", optional),
  }};
  return table;
}

// Reads the number before the first point: 1.4 gives 1, +2.0 gives 2, and 3 without a point gives
// 3. from_chars takes no plus sign, so one is cut off. An empty, negative, non-numeric or
// overflowing part, such as x.1 or 4294967296.0, gives 0.
std::uint32_t format_major(std::string_view version) {
  std::string_view major = version.substr(0, version.find('.'));
  if (major.starts_with('+')) major.remove_prefix(1);
  std::uint32_t number = 0;
  const auto [end, error] = std::from_chars(major.data(), major.data() + major.size(), number);
  // The end is compared too, because from_chars stops without an error at the first character that
  // is no digit: 1b would otherwise count as 1.
  if (major.empty() || error != std::errc() || end != major.data() + major.size()) return 0;
  return number;
}

std::expected<std::vector<std::uint32_t>, VaultError> upgrade_imported_db(const fs::path& database,
                                                                         std::uint32_t schema_version,
                                                                         std::string_view vault_id,
                                                                         std::string_view app_version) {
  // A file already at the current version is not opened at all, and the empty list says that no
  // migration ran.
  if (schema_version >= CURRENT_SCHEMA_VERSION) return std::vector<std::uint32_t>{};
  auto connection = open_vault_connection(database);
  if (!connection) return std::unexpected(std::move(connection.error()));
  auto report = run_migrations(*connection, CURRENT_SCHEMA_VERSION, vault_id, app_version);
  if (!report) return std::unexpected(std::move(report.error()));
  return std::move(report->applied);
}

std::expected<VaultImportResult, VaultError> import_vault(const fs::path& root, std::string_view vault_id,
                                                          const fs::path& archive, const ImportOptions& options,
                                                          std::string_view app_version, const ImportHooks& hooks) {
  auto manifest = read_archive_manifest(archive);
  if (!manifest) return std::unexpected(std::move(manifest.error()));
  if (auto checked = check_manifest(*manifest, vault_id, options); !checked) return std::unexpected(checked.error());
  const fs::path live = vault_db_path(root);
  // Replacing skips only this count; the old database is still backed up in put_in_place.
  if (!options.replace_existing) {
    if (auto empty = check_empty(live, options.seeds); !empty) return std::unexpected(std::move(empty.error()));
  }
  if (auto created = create_folders(vault_data_dir(root)); !created) return std::unexpected(created.error());

  const std::string stamp = file_stamp_now();
  // Placed beside the live file, which keeps the final rename within one file system. The same
  // stamp goes into the backup's name.
  const fs::path extracted = live.native() + ".import_" + stamp;
  TemporaryFileGuard guard(extracted);  // until the file has gone live
  if (auto removed = remove_if_present(extracted); !removed) return std::unexpected(std::move(removed.error()));
  if (auto copied = extract_database(archive, extracted, manifest->primary_db.size_bytes, hooks.free_space); !copied) {
    return std::unexpected(std::move(copied.error()));
  }
  hooks.reached(ImportStep::extracted);
  if (auto matched = check_digest(extracted, manifest->primary_db.sha256); !matched) {
    return std::unexpected(std::move(matched.error()));
  }
  hooks.reached(ImportStep::digest_checked);
  auto file_version = check_extracted_database(extracted);
  if (!file_version) return std::unexpected(std::move(file_version.error()));
  // Goes by the version found in the file, so an old database is migrated even where the manifest
  // claims the current version.
  auto applied = upgrade_imported_db(extracted, *file_version, vault_id, app_version);
  if (!applied) return std::unexpected(std::move(applied.error()));
  hooks.reached(ImportStep::upgraded);
  // Stamped before it goes live, so that the vault never holds the archive's identity as its own.
  auto counts = stamp_imported(extracted, vault_id, *manifest);
  if (!counts) return std::unexpected(std::move(counts.error()));
  hooks.reached(ImportStep::stamped);
  // Done while the old database is still live, so that a bad raw-cache entry can refuse the whole
  // import. The accepted list is used again after the rename.
  auto raw_entries = check_raw_entries(archive);
  if (!raw_entries) return std::unexpected(std::move(raw_entries.error()));
  auto backup = put_in_place(root, extracted, stamp, hooks);
  if (!backup) return std::unexpected(std::move(backup.error()));
  guard.disarm();

  // The new database is live by now, so a failure here is not returned as an error of the import;
  // it travels in raw_restore_error beside the counts.
  RawRestore restored = restore_raw_cache_from_zip(archive, *raw_entries, root, hooks.free_space);
  // The archive_ fields repeat the manifest's claims, while applied_migrations follows the file's
  // own version, so the two can disagree.
  return VaultImportResult{.archive_vault_id = manifest->vault_id,
                           .archive_schema_version = manifest->schema_version,
                           .archive_app_version = manifest->app_version,
                           .archive_exported_at = manifest->exported_at,
                           .applied_migrations = std::move(*applied),
                           .replaced_primary_stash = std::move(*backup),
                           .imported_row_counts = std::move(*counts),
                           .raw_files_restored = restored.written,
                           .raw_files_not_restored = restored.left_out,
                           .raw_restore_error = restored.failure ? std::optional(restored.failure->message())
                                                                 : std::nullopt};
}

}  // namespace quillon::vault
