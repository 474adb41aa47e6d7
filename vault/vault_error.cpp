/*
 * Turns each kind of vault error into its English message and builds the errors that tie a system
 * failure to a path. There is one text_of overload per alternative of the variant, and message()
 * picks among them by the alternative held. Text is put together on each call from the stored
 * fields, so an error carries data and no finished sentence.
 */
#include "vault/vault_error.h"

#include <fmt/format.h>

#include "core/files/atomic_write.h"

namespace quillon::vault {
namespace {

using E = VaultError;

std::string text_of(const E::InvalidBootstrap& e) { return "Invalid bootstrap.json: " + e.detail; }
std::string text_of(const E::UnsupportedBootstrapVersion& e) {
  return fmt::format("Unsupported bootstrap.json version: file has v{}, app understands up to v{}", e.file_version,
                     e.supported_version);
}
std::string text_of(const E::NoConfigDir&) { return "Could not determine OS config directory for bootstrap.json"; }
std::string text_of(const E::Locked& e) { return fmt::format("Vault is locked by process {} on host {}", e.pid, e.host); }
std::string text_of(const E::IntegrityCheckFailed& e) { return "Integrity check failed: " + e.detail; }
std::string text_of(const E::SchemaVersionMismatch& e) {
  return fmt::format("Schema version mismatch: DB has v{}, app supports up to v{}", e.database_version,
                     e.supported_version);
}
// The path is printed in its native form, followed by the system's or library's own reason: a
// missing /v/a.db reads "IO error at /v/a.db: No such file or directory".
std::string text_of(const E::IoAt& e) { return fmt::format("IO error at {}: {}", e.path.native(), e.cause.message()); }
std::string text_of(const E::Io& e) { return "IO error: " + e.cause.message(); }
std::string text_of(const E::Json& e) { return "JSON error: " + e.message; }
std::string text_of(const E::Sqlite& e) { return "SQLite error: " + e.message; }
std::string text_of(const E::MigrationStepFailed& e) { return fmt::format("Migration v{} failed: {}", e.version, e.detail); }
std::string text_of(const E::SnapshotNotFound& e) { return "Snapshot not found: " + e.id; }
std::string text_of(const E::SnapshotCorrupt& e) { return "Snapshot file is corrupt: " + e.detail; }
// The text promises that the primary database is untouched, so this kind fits only failures raised
// before anything is written there.
std::string text_of(const E::DryRunFailed& e) { return "Migration dry-run failed (primary DB not touched): " + e.detail; }
std::string text_of(const E::Zip& e) { return "ZIP error: " + e.message; }
std::string text_of(const E::VaultIdMismatch& e) {
  return fmt::format("Vault id mismatch: archive was exported from vault {}, current vault is {}", e.archive_vault_id,
                     e.current_vault_id);
}
std::string text_of(const E::ImportRefused& e) {
  return fmt::format(
      "Import refused: current vault is not empty ({} rows across {} tables). Pass replace_existing=true to overwrite.",
      e.rows, e.tables);
}
std::string text_of(const E::ManifestTooNew& e) {
  return fmt::format("Archive manifest format version v{} is newer than what this build understands (up to v{})",
                     e.archive_version, e.supported_version);
}
std::string text_of(const E::ManifestMalformed& e) { return "Archive manifest is malformed or missing: " + e.detail; }

}  // namespace

std::string VaultError::message() const {
  // The generic lambda is compiled for every alternative, so a kind added to the variant without a
  // text_of overload stops the build. Overloads have to stand above this point to be found.
  return std::visit([](const auto& alternative) { return text_of(alternative); }, kind);
}

VaultError io_error_at(std::filesystem::path path, std::error_code cause) {
  return {VaultError::IoAt{std::move(path), cause}};
}

// Gives failures of the file layer the same IoAt form as the others, keeping the path that the
// file layer reported.
VaultError io_error_at(const files::FileError& error) { return io_error_at(error.path, error.cause); }

}  // namespace quillon::vault
