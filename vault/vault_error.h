#pragma once
// The one error of the vault layer (bootstrap, lock, start-up log, _meta, migrations, raw store,
// snapshots, export and import). Each kind has a fixed English message; the message is what reaches
// the start-up log, the recovery information and the interface.

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <variant>

namespace quillon::files {
struct FileError;
}

namespace quillon::vault {

struct VaultError {
  struct InvalidBootstrap { std::string detail; };
  struct UnsupportedBootstrapVersion { std::uint32_t file_version; std::uint32_t supported_version; };
  struct NoConfigDir {};
  struct Locked { std::uint32_t pid; std::string host; };
  struct IntegrityCheckFailed { std::string detail; };
  struct SchemaVersionMismatch { std::uint32_t database_version; std::uint32_t supported_version; };
  struct IoAt { std::filesystem::path path; std::error_code cause; };
  struct Io { std::error_code cause; };
  struct Json { std::string message; };
  struct Sqlite { std::string message; };
  struct MigrationStepFailed { std::uint32_t version; std::string detail; };
  struct SnapshotNotFound { std::string id; };
  struct SnapshotCorrupt { std::string detail; };
  struct DryRunFailed { std::string detail; };
  struct Zip { std::string message; };
  struct VaultIdMismatch { std::string archive_vault_id; std::string current_vault_id; };
  struct ImportRefused { std::uint64_t rows; std::uint64_t tables; };
  struct ManifestTooNew { std::string archive_version; std::string supported_version; };
  struct ManifestMalformed { std::string detail; };

  using Kind = std::variant<InvalidBootstrap, UnsupportedBootstrapVersion, NoConfigDir, Locked,
                            IntegrityCheckFailed, SchemaVersionMismatch, IoAt, Io, Json, Sqlite,
                            MigrationStepFailed, SnapshotNotFound, SnapshotCorrupt, DryRunFailed, Zip,
                            VaultIdMismatch, ImportRefused, ManifestTooNew, ManifestMalformed>;

  Kind kind;

  template <class Alternative>
  const Alternative* as() const { return std::get_if<Alternative>(&kind); }

  std::string message() const;
};

VaultError io_error_at(std::filesystem::path path, std::error_code cause);
VaultError io_error_at(const files::FileError& error);

}  // namespace quillon::vault
