/*
 * Finishes the first-time set-up, moving the vault to the chosen folder when that differs from the
 * current one. The chosen path is validated and compared with the current root; if they match,
 * only the set-up flag is written. Otherwise the folder is prepared, the database and its
 * companion files are copied, bootstrap.json is pointed at the copy, and the current database is
 * flagged last. Each step runs only if the one before succeeded, so a failed copy leaves
 * bootstrap.json on the current vault.
 */
#include "app/first_time/finalize_setup.h"

#include <array>
#include <string_view>
#include <system_error>

#include <fmt/format.h>

#include "app/db/database.h"
#include "app/files/secret_file_copy.h"
#include "app/first_time/active_vault_path.h"
#include "app/first_time/first_time_commands.h"
#include "app/first_time/setup_flag.h"
#include "app/vault_commands/vault_error_text.h"
#include "core/json/record.h"
#include "vault/file_access.h"
#include "vault/path_validation.h"
#include "vault/vacuum.h"
#include "vault/vault_connection.h"
#include "vault/vault_layout.h"

namespace quillon::app {

const json::RecordTable& VaultRelocationResult::json_table() {
  using namespace json::fields;
  // Static because callers receive a reference; the strings are the JSON names of the fields.
  static const json::RecordTable table{"VaultRelocationResult", {
      field<&VaultRelocationResult::relocated>("relocated"),
      field<&VaultRelocationResult::restart_required>("restart_required"),
      field<&VaultRelocationResult::new_path>("new_path"),
  }};
  return table;
}

namespace {

namespace fs = std::filesystem;

// The files of a vault's data folder that travel with its database, in the order they are copied.
constexpr std::array<std::string_view, 3> carried_files = {"user_profile.json", "token.enc", "token.json"};

// The canonical absolute form, the unresolved tail of a path that does not exist yet normalised;
// a path that cannot be resolved at all is used unchanged.
fs::path resolved(const fs::path& path) {
  std::error_code cause;
  // With /a existing and b missing, /a/b/../c becomes /a/c, so different spellings of one folder
  // compare equal.
  fs::path canonical = fs::weakly_canonical(path, cause);
  return cause ? path : canonical;
}

// Only the number of validation errors reaches the text, not their details.
std::expected<void, std::string> refuse_invalid(const fs::path& chosen) {
  const auto errors = vault::validate_vault_path(chosen).errors.size();
  if (errors == 0) return {};
  return std::unexpected(
      fmt::format("Выбранный путь содержит ошибки валидации ({}). Вернитесь и выберите другую папку.", errors));
}

// Creates a folder that does not exist yet; an existing one must be empty.
std::expected<void, std::string> prepare_target(const fs::path& chosen, std::string_view chosen_text) {
  std::error_code cause;
  if (!vault::has_metadata(chosen)) {
    fs::create_directories(chosen, cause);
    if (cause) return std::unexpected("Не удалось создать целевую папку: " + cause.message());
    return {};
  }
  // A path that exists but is not a directory fails here and is reported as unreadable.
  const fs::directory_iterator first(chosen, cause);
  if (cause) return std::unexpected("Не удалось прочитать целевую папку: " + cause.message());
  // The iterator skips "." and "..", so being at the end straight away means the folder is empty.
  if (first != fs::directory_iterator()) {
    return std::unexpected(fmt::format(
        "Целевая папка не пуста: {}. Выберите пустую папку или удалите её содержимое.", chosen_text));
  }
  return {};
}

// The engine writes the copy from the live connection, write-ahead log included, so the database
// file and its side files are never copied as files.
std::expected<void, std::string> copy_database(db::Database& database, const fs::path& target) {
  auto copied = database.with_connection([&](sqlite::Connection& connection) {
    return vault::vacuum_into(connection, target);
  });
  if (copied) return {};
  // These two lock errors keep their own text; any other failure gets the VACUUM INTO prefix.
  const sqlite::ErrorKind kind = copied.error().kind;
  if (kind == sqlite::ErrorKind::lock_poisoned || kind == sqlite::ErrorKind::lock_reentered) {
    return std::unexpected(std::move(copied.error().message));
  }
  return std::unexpected("VACUUM INTO failed: " + copied.error().message);
}

// On a connection of its own: the shared one stays on the current vault.
std::expected<void, std::string> mark_copy_done(const fs::path& copy) {
  auto connection = vault::open_vault_connection(copy);
  if (!connection) return std::unexpected(connection.error().message());
  return with_vault_error_text(write_setup_done(*connection));
}

// Stops at the first real failure; files copied before it stay in the target.
std::expected<void, std::string> carry_files(const fs::path& from_data, const fs::path& to_data) {
  for (const std::string_view name : carried_files) {
    const fs::path source = from_data / name;
    const auto copied = copy_secret_file(source, to_data / name);
    if (copied) continue;
    const files::FileError& failure = copied.error();
    // Both tests are needed: a not-found error naming the target is a failed write and must be
    // reported, while one naming the source means that the optional file does not exist.
    if (failure.path == source && vault::is_not_found(failure.cause)) continue;  // nothing to carry
    return std::unexpected(fmt::format("Не удалось скопировать {}: {}", name, failure.cause.message()));
  }
  return {};
}

// Fills the prepared folder: the data directory first, since the carried files are written into
// it, then the database, its set-up flag and the files. Nothing is removed on failure, so
// prepare_target would refuse the same folder until it is emptied.
std::expected<void, std::string> copy_vault(AppState& state, const fs::path& chosen) {
  const fs::path data = vault::vault_data_dir(chosen);
  std::error_code cause;
  fs::create_directories(data, cause);
  if (cause) return std::unexpected("Не удалось создать data/: " + cause.message());
  const fs::path copy = vault::vault_db_path(chosen);
  if (auto copied = copy_database(*state.db, copy); !copied) return copied;
  // The copy was taken before the current database is flagged, so it needs a flag of its own.
  if (auto marked = mark_copy_done(copy); !marked) return marked;
  return carry_files(vault::vault_data_dir(state.vault_root), data);
}

}  // namespace

std::expected<VaultRelocationResult, std::string> first_time_finalize_setup(std::string chosen_path,
                                                                            AppState& state) {
  const fs::path chosen(chosen_path);
  if (auto valid = refuse_invalid(chosen); !valid) return std::unexpected(std::move(valid.error()));
  // Must come before prepare_target, which would refuse the current vault's own folder as not
  // empty.
  if (resolved(chosen) == resolved(state.vault_root)) {
    if (auto marked = mark_setup_done(*state.db); !marked) return std::unexpected(std::move(marked.error()));
    return VaultRelocationResult{false, false, path_for_interface(state.vault_root)};
  }
  if (auto prepared = prepare_target(chosen, chosen_path); !prepared) {
    return std::unexpected(std::move(prepared.error()));
  }
  if (auto copied = copy_vault(state, chosen); !copied) return std::unexpected(std::move(copied.error()));
  // The switch to the new vault: until this write succeeds, bootstrap.json still names the old
  // folder, so it must follow the complete copy.
  if (auto pointed = set_active_vault_path(chosen); !pointed) return std::unexpected(std::move(pointed.error()));
  // An error from this step comes back with bootstrap.json already pointing at the new folder.
  if (auto marked = mark_setup_done(*state.db); !marked) return std::unexpected(std::move(marked.error()));
  // The new path is returned exactly as the caller gave it. The shared connection is still on the
  // old vault, and the second true asks for a restart.
  return VaultRelocationResult{true, true, std::move(chosen_path)};
}

}  // namespace quillon::app
