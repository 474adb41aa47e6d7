/*
 * Brings a file of an older installation to its new place, provided nothing is there yet. The
 * candidate folders are tried in order, and the first one holding the name supplies the copy;
 * later ones are not looked at. The answer is the source path, or none when the target was taken
 * or no folder had the file.
 */
#include "app/startup/legacy_copy.h"

#include <algorithm>
#include <fmt/format.h>
#include <system_error>

#include "app/files/secret_file_copy.h"
#include "core/console.h"
#include "core/text/utf8.h"
#include "platform/system/known_folders.h"
#include "vault/file_access.h"

namespace quillon::app {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view legacy_app_folder = "quillon_app_bi";
// The project folder of an older installation run from its source tree.
constexpr std::string_view legacy_project_folder = "native";

// Every name but the database's counts as secret, so a file name added later gets the private copy
// by default.
bool holds_secret(std::string_view name) { return name != "quillon.db"; }

std::string path_text(const fs::path& path) { return text::decode_lossy(path.native()); }

// A file holding secrets is written private from its first byte; the database is copied as it is.
std::error_code copy_into_vault(const fs::path& source, const fs::path& target, std::string_view name) {
  std::error_code error;
  if (!holds_secret(name)) {
    // With `none`, an existing target is an error and is not overwritten.
    fs::copy_file(source, target, fs::copy_options::none, error);
    return error;
  }
  auto copied = copy_secret_file(source, target);
  return copied ? std::error_code{} : copied.error().cause;
}

}  // namespace

// The order is the priority. A folder that cannot be determined is left out without failing the
// search.
std::vector<fs::path> legacy_candidate_folders() {
  std::vector<fs::path> folders;
  std::error_code error;
  if (const fs::path cwd = fs::current_path(error); !error) {
    folders.push_back(cwd / legacy_app_folder / legacy_project_folder);
    folders.push_back(cwd);
  }
  if (const fs::path exe = fs::read_symlink("/proc/self/exe", error); !error) folders.push_back(exe.parent_path());
  if (const auto local = platform::local_app_data_dir()) folders.push_back(*local / legacy_app_folder);
  if (const auto roaming = platform::roaming_app_data_dir()) {
    const fs::path folder = *roaming / legacy_app_folder;
    // Both lookups may give the same folder, which is then listed once.
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
  }
  return folders;
}

std::expected<std::optional<fs::path>, vault::VaultError> copy_legacy_file(const fs::path& target,
                                                                           std::string_view name) {
  // A symbolic link counts as taken even when it points nowhere.
  if (vault::has_metadata(target) || fs::is_symlink(target)) return std::nullopt;
  for (const fs::path& folder : legacy_candidate_folders()) {
    const fs::path source = folder / name;
    std::error_code error;
    // The link itself is examined, so a dangling link also ends the search at this folder.
    if (!fs::exists(fs::symlink_status(source, error))) continue;
    // Created only once a source is found, so a search without a find leaves no new folder.
    if (auto created = vault::create_folders(target.parent_path()); !created) return std::unexpected(created.error());
    if (const auto failed = copy_into_vault(source, target, name)) return std::unexpected(vault::io_error_at(target, failed));
    console::err_line(fmt::format("[Vault] Legacy {} скопирован: {} → {}", name, path_text(source), path_text(target)));
    return source;
  }
  return std::nullopt;
}

}  // namespace quillon::app
