#include "platform/system/known_folders.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

namespace quillon::platform {
namespace {

namespace fs = std::filesystem;

// An environment variable that names an absolute folder; anything else counts as unset.
std::optional<fs::path> absolute_folder_variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  fs::path folder{value};
  if (!folder.is_absolute()) return std::nullopt;
  return folder;
}

std::optional<fs::path> xdg_folder(const char* variable, const fs::path& below_home) {
  if (auto folder = absolute_folder_variable(variable)) return folder;
  if (auto home = absolute_folder_variable("HOME")) return *home / below_home;
  return std::nullopt;
}

// The double-quoted value of one user-dirs.dirs assignment, its backslash escapes undone, or none
// when the line is not in that form.
std::optional<std::string> quoted_value(std::string_view text) {
  if (text.size() < 2 || text.front() != '"') return std::nullopt;
  std::string value;
  for (std::size_t at = 1; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '"') return value;
    if (c == '\\' && at + 1 < text.size()) ++at;
    value += text[at];
  }
  return std::nullopt;
}

// The folder of one assignment: "$HOME/yyy" or "/yyy", the only forms user-dirs.dirs knows.
std::optional<fs::path> configured_folder(std::string_view value, const fs::path& home) {
  constexpr std::string_view home_variable = "$HOME";
  if (value.starts_with(home_variable)) {
    std::string_view rest = value.substr(home_variable.size());
    if (!rest.empty() && rest.front() != '/') return std::nullopt;
    while (rest.starts_with('/')) rest.remove_prefix(1);
    return rest.empty() ? home : home / rest;
  }
  if (value.starts_with('/')) return fs::path{value};
  return std::nullopt;
}

// The folder that user-dirs.dirs gives `key`; the last assignment counts, as when the shell reads it.
std::optional<fs::path> user_dirs_entry(std::string_view key, const fs::path& home) {
  const auto config = roaming_app_data_dir();
  if (!config) return std::nullopt;
  std::ifstream file(*config / "user-dirs.dirs");
  std::optional<fs::path> found;
  std::string line;
  while (std::getline(file, line)) {
    std::string_view text = line;
    while (text.starts_with(' ') || text.starts_with('\t')) text.remove_prefix(1);
    if (!text.starts_with(key) || text.substr(key.size(), 1) != "=") continue;
    const auto value = quoted_value(text.substr(key.size() + 1));
    if (!value) continue;
    if (auto folder = configured_folder(*value, home)) found = std::move(folder);
  }
  return found;
}

bool is_same_folder(const fs::path& a, const fs::path& b) {
  return (a / "").lexically_normal() == (b / "").lexically_normal();
}

std::optional<fs::path> user_dir(std::string_view key, const char* fallback_name) {
  const auto home = absolute_folder_variable("HOME");
  if (!home) return std::nullopt;
  // `xdg-user-dir` answers HOME when nothing is configured, so HOME itself means "not configured".
  if (auto folder = user_dirs_entry(key, *home); folder && !is_same_folder(*folder, *home)) return folder;
  return *home / fallback_name;
}

}  // namespace

std::optional<fs::path> roaming_app_data_dir() { return xdg_folder("XDG_CONFIG_HOME", ".config"); }

std::optional<fs::path> local_app_data_dir() { return xdg_folder("XDG_DATA_HOME", fs::path{".local"} / "share"); }

std::optional<fs::path> documents_dir() { return user_dir("XDG_DOCUMENTS_DIR", "Documents"); }

std::optional<fs::path> downloads_dir() { return user_dir("XDG_DOWNLOAD_DIR", "Downloads"); }

}  // namespace quillon::platform
