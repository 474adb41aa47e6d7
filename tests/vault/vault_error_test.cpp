/*
 * Pins the exact wording of vault errors. One table pairs hand-built error values with their whole
 * message, and a second test covers I/O errors, whose tail comes from the operating system. The
 * comparison is of complete strings, so a changed word, space or quote in the wording fails here.
 */
#include "vault/vault_error.h"

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

#include "core/files/atomic_write.h"

namespace quillon::vault {
namespace {

using E = VaultError;

TEST(VaultError, DisplaysItsFixedMessage) {
  // Kept in a variable because the dry-run case below wraps its rendered message. DryRunFailed
  // holds plain text, so its line must end with the complete "Migration v7 failed: x".
  const E migration{E::MigrationStepFailed{7, "x"}};
  struct Case {
    E error;
    std::string message;
  };
  const Case cases[] = {
      {{E::Locked{4242, "PC-1"}}, "Vault is locked by process 4242 on host PC-1"},
      {{E::ImportRefused{10, 3}},
       "Import refused: current vault is not empty (10 rows across 3 tables). Pass replace_existing=true to overwrite."},
      {{E::NoConfigDir{}}, "Could not determine OS config directory for bootstrap.json"},
      {{E::ManifestTooNew{"2.0", "1.0"}},
       "Archive manifest format version v2.0 is newer than what this build understands (up to v1.0)"},
      {migration, "Migration v7 failed: x"},
      {{E::DryRunFailed{migration.message()}},
       "Migration dry-run failed (primary DB not touched): Migration v7 failed: x"},
      {{E::InvalidBootstrap{"d"}}, "Invalid bootstrap.json: d"},
      {{E::UnsupportedBootstrapVersion{2, 1}},
       "Unsupported bootstrap.json version: file has v2, app understands up to v1"},
      {{E::IntegrityCheckFailed{"d"}}, "Integrity check failed: d"},
      {{E::SchemaVersionMismatch{14, 13}}, "Schema version mismatch: DB has v14, app supports up to v13"},
      {{E::Json{"missing field `id` at line 1 column 2"}}, "JSON error: missing field `id` at line 1 column 2"},
      {{E::Sqlite{"disk I/O error"}}, "SQLite error: disk I/O error"},
      {{E::SnapshotNotFound{"manual_1"}}, "Snapshot not found: manual_1"},
      {{E::SnapshotCorrupt{"d"}}, "Snapshot file is corrupt: d"},
      {{E::Zip{"d"}}, "ZIP error: d"},
      {{E::VaultIdMismatch{"a", "b"}}, "Vault id mismatch: archive was exported from vault a, current vault is b"},
      {{E::ManifestMalformed{"d"}}, "Archive manifest is malformed or missing: d"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.error.message(), c.message);
}

TEST(VaultError, IoErrorsShowThePathAndTheSystemsText) {
  // Taken from strerror at run time, since the words for ENOENT differ between C libraries.
  const std::string cause = std::strerror(ENOENT);
  const std::error_code not_found{ENOENT, std::generic_category()};
  // The path may be given beside the code or come inside a FileError, which here names the ".tmp"
  // file. An Io error without a path drops the " at " part too.
  EXPECT_EQ(io_error_at("/a/b", not_found).message(), "IO error at /a/b: " + cause);
  EXPECT_EQ(io_error_at(files::FileError{"/a/b.tmp", not_found}).message(), "IO error at /a/b.tmp: " + cause);
  EXPECT_EQ(E{E::Io{not_found}}.message(), "IO error: " + cause);
}

}  // namespace
}  // namespace quillon::vault
