/*
 * Reads, checks and writes the list of known vaults, and turns its active entry into a start-up
 * outcome. Reading goes from bytes through the JSON record tables to check(); writing runs the
 * same check first, so a list refused on reading for its version or active id is also refused on
 * writing. Start-up enters through resolve_bootstrap, which finds the file, reads it, looks up the
 * active entry and tests its folder and then its database. Failures travel back as VaultError
 * values, while an absent file is an ordinary result.
 */
#include "vault/bootstrap.h"

#include <cstddef>

#include "core/files/atomic_write.h"
#include "core/json/json.h"
#include "core/json/record.h"
#include "core/time/clock.h"
#include "platform/system/known_folders.h"
#include "platform/system/uuid_v4.h"
#include "vault/file_access.h"
#include "vault/vault_layout.h"

namespace quillon::vault {

namespace fs = std::filesystem;

// The quoted keys are the stored format, so renaming one affects files already written. Only
// last_opened_at is marked optional. The static table is built on the first call and shared
// afterwards.
const json::RecordTable& VaultEntry::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"VaultEntry", {
      field<&VaultEntry::id>("id"),
      field<&VaultEntry::path>("path"),
      field<&VaultEntry::name>("name"),
      field<&VaultEntry::created_at>("created_at"),
      field<&VaultEntry::last_opened_at>("last_opened_at", optional),
      field<&VaultEntry::app_version_at_create>("app_version_at_create"),
  }};
  return table;
}

const json::RecordTable& Bootstrap::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"Bootstrap", {
      field<&Bootstrap::bootstrap_version>("bootstrap_version"),
      field<&Bootstrap::vaults>("vaults"),
      field<&Bootstrap::active_vault_id>("active_vault_id"),
  }};
  return table;
}

namespace {

// A known folder joined with `name`, or NoConfigDir when the folder cannot be determined.
std::expected<fs::path, VaultError> below_known_folder(std::optional<fs::path> folder, std::string_view name) {
  if (!folder) return std::unexpected(VaultError{VaultError::NoConfigDir{}});
  return *folder / name;
}

// The checks every read and every write makes.
std::expected<void, VaultError> check(const Bootstrap& bootstrap) {
  // Only a newer version is refused: with 1 supported, a file with version 2 fails and one with
  // version 1 passes.
  if (bootstrap.bootstrap_version > supported_bootstrap_version) {
    return std::unexpected(VaultError{
        VaultError::UnsupportedBootstrapVersion{bootstrap.bootstrap_version, supported_bootstrap_version}});
  }
  // An empty list or an empty active id passes: resolution then answers first_time.
  if (!bootstrap.vaults.empty() && !bootstrap.active_vault_id.empty() && active_vault_entry(bootstrap) == nullptr) {
    return std::unexpected(VaultError{VaultError::InvalidBootstrap{
        "active_vault_id '" + bootstrap.active_vault_id + "' does not match any vault in the list"}});
  }
  return {};
}

std::string new_vault_id() { return platform::random_uuid_v4(platform::UuidForm::hyphenated); }

}  // namespace

std::string_view outcome_name(VaultResolution::Outcome outcome) {
  switch (outcome) {
    case VaultResolution::Outcome::first_time: return "first_time";
    case VaultResolution::Outcome::vault_missing: return "vault_missing";
    case VaultResolution::Outcome::vault_empty: return "vault_empty";
    case VaultResolution::Outcome::ready: return "ready";
  }
  // Reached only by a value outside the four enumerators. The switch has no default, so a compiler
  // can warn when an outcome is added without a name.
  return "first_time";
}

std::expected<fs::path, VaultError> app_config_dir() {
  return below_known_folder(platform::roaming_app_data_dir(), "com.quillon.app");
}

std::expected<fs::path, VaultError> bootstrap_path() {
  auto folder = app_config_dir();
  if (!folder) return folder;
  return *folder / "bootstrap.json";
}

std::expected<fs::path, VaultError> default_vault_dir() {
  return below_known_folder(platform::documents_dir(), "Quillon");
}

std::expected<std::optional<Bootstrap>, VaultError> read_bootstrap(const fs::path& path) {
  // Two layers: the outer one holds a read failure, the inner one is empty when there is no file.
  // Hence the double dereference below.
  auto bytes = read_file_if_present(path);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  if (!*bytes) return std::optional<Bootstrap>{};
  auto bootstrap = json::read<Bootstrap>(**bytes, json::Use::stored_data);
  if (!bootstrap) return std::unexpected(VaultError{VaultError::Json{bootstrap.error().text()}});
  // This runs after the whole record has parsed, so text that does not fit the record gives a JSON
  // error whatever its version says.
  if (auto checked = check(*bootstrap); !checked) return std::unexpected(checked.error());
  return std::optional<Bootstrap>{*std::move(bootstrap)};
}

std::expected<void, VaultError> write_bootstrap(const fs::path& path, const Bootstrap& bootstrap) {
  if (auto checked = check(bootstrap); !checked) return checked;
  // Serialised before anything is created, so that a path that cannot be written touches nothing.
  auto text = json::write(bootstrap, json::Layout::pretty);
  if (!text) return std::unexpected(VaultError{VaultError::Json{text.error().message}});
  // A bare file name has an empty parent path, and then there is no folder to create.
  if (const fs::path folder = path.parent_path(); !folder.empty()) {
    if (auto created = create_folders(folder); !created) return created;
  }
  // The file error carries its own path, so the message can name the temporary sibling instead of
  // the target.
  if (auto written = files::write_file_atomically(path, *text); !written) {
    return std::unexpected(io_error_at(written.error()));
  }
  return {};
}

Bootstrap new_bootstrap(const fs::path& vault_path, std::string name, std::string app_version) {
  VaultEntry entry{
      .id = new_vault_id(),
      .path = vault_path,
      .name = std::move(name),
      .created_at = time::active_clock().now().utc,
      .last_opened_at = std::nullopt,
      .app_version_at_create = std::move(app_version),
  };
  // The active id is copied from the entry before the next line moves the entry into the list. In
  // the other order it would be read from a moved-from string.
  Bootstrap bootstrap{.bootstrap_version = supported_bootstrap_version, .vaults = {}, .active_vault_id = entry.id};
  bootstrap.vaults.push_back(std::move(entry));
  return bootstrap;
}

// The result points into the given bootstrap's list, so it is valid only while that object lives
// and its list is unchanged.
const VaultEntry* active_vault_entry(const Bootstrap& bootstrap) {
  for (const VaultEntry& entry : bootstrap.vaults) {
    if (entry.id == bootstrap.active_vault_id) return &entry;
  }
  return nullptr;
}

std::expected<VaultResolution, VaultError> resolve_bootstrap() {
  auto path = bootstrap_path();
  if (!path) return std::unexpected(path.error());
  return resolve_vault_from_bootstrap(*path);
}

std::expected<VaultResolution, VaultError> resolve_vault_from_bootstrap(const fs::path& path) {
  using Outcome = VaultResolution::Outcome;
  auto bootstrap = read_bootstrap(path);
  if (!bootstrap) return std::unexpected(bootstrap.error());
  // No file, an empty list or a blank active id can leave this null, which gives first_time. A
  // non-empty id that matches nothing in a filled list has already been refused by read_bootstrap.
  const VaultEntry* entry = *bootstrap ? active_vault_entry(**bootstrap) : nullptr;
  if (entry == nullptr) return VaultResolution{};
  Outcome outcome = Outcome::ready;
  // The folder is tested before the database, since a missing folder has no database either and
  // would otherwise be reported as vault_empty. For an entry at /v, no /v gives vault_missing, and
  // /v without /v/data/primary.db gives vault_empty.
  if (!has_metadata(entry->path)) {
    outcome = Outcome::vault_missing;
  } else if (!has_metadata(vault_db_path(entry->path))) {
    outcome = Outcome::vault_empty;
  }
  return VaultResolution{outcome, entry->path, entry->id};
}

}  // namespace quillon::vault
