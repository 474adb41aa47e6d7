#include "vault/path_validation.h"

#include <array>
#include <optional>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

#include "core/json/record.h"
#include "core/text/utf8.h"
#include "vault/file_access.h"
#include "vault/remove_file_quietly.h"

namespace quillon::vault {

namespace fs = std::filesystem;

const json::RecordTable& NotWritable::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"NotWritable", {field<&NotWritable::path>("path")}, "not_writable"};
  return table;
}

const json::RecordTable& CloudFolder::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"CloudFolder", {field<&CloudFolder::provider>("provider")}, "cloud_folder"};
  return table;
}

const json::RecordTable& NetworkDrive::json_table() {
  static const json::RecordTable table{"NetworkDrive", {}, "network_drive"};
  return table;
}

const json::RecordTable& NonEmpty::json_table() {
  static const json::RecordTable table{"NonEmpty", {}, "non_empty"};
  return table;
}

const json::RecordTable& PathValidationResult::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"PathValidationResult", {
      field<&PathValidationResult::errors>("errors"),
      field<&PathValidationResult::warnings>("warnings"),
  }};
  return table;
}

namespace {

// In this order; only the first that matches is reported.
constexpr std::array<std::string_view, 7> cloud_providers = {
    "OneDrive", "Dropbox", "Google Drive", "iCloud", "Яндекс.Диск", "Yandex.Disk", "YandexDisk",
};

// The folder the probe file goes into: the path itself when it exists, else its parent.
std::optional<fs::path> probe_folder(const fs::path& path) {
  if (has_metadata(path)) return path;
  if (path.empty() || !path.has_relative_path()) return std::nullopt;  // no parent to fall back on
  const fs::path parent = path.parent_path();
  return parent.empty() ? fs::path{"."} : parent;
}

// Creates the folder if needed, then writes and removes ".quillon_write_probe" in it.
bool is_writable(const fs::path& folder) {
  if (!has_metadata(folder)) {
    std::error_code cause;
    fs::create_directories(folder, cause);
    if (cause) return false;
  }
  const fs::path probe = folder / ".quillon_write_probe";
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool written = ::write(fd, "x", 1) == 1;
  const bool closed = ::close(fd) == 0;
  remove_file_quietly(probe);
  return written && closed;
}

std::optional<std::string_view> cloud_provider_in(std::string_view text) {
  for (std::string_view provider : cloud_providers) {
    if (text.find(provider) != std::string_view::npos) return provider;
  }
  return std::nullopt;
}

bool is_network_share(std::string_view text) { return text.starts_with("\\\\") || text.starts_with("//"); }

// An existing folder without a "data" directory that holds anything at all, hidden entries too. A
// folder that cannot be listed gives no warning.
bool holds_foreign_entries(const fs::path& path) {
  std::error_code cause;
  if (!has_metadata(path) || fs::is_directory(path / "data", cause)) return false;
  fs::directory_iterator entries(path, cause);
  return !cause && entries != fs::directory_iterator{};
}

}  // namespace

PathValidationResult validate_vault_path(const fs::path& path) {
  const std::string text = text::decode_lossy(path.native());
  PathValidationResult result;
  const auto folder = probe_folder(path);
  if (!folder || !is_writable(*folder)) {
    result.errors.emplace_back(NotWritable{text});
    return result;
  }
  if (auto provider = cloud_provider_in(text)) result.errors.emplace_back(CloudFolder{std::string(*provider)});
  if (is_network_share(text)) result.warnings.emplace_back(NetworkDrive{});
  if (holds_foreign_entries(path)) result.warnings.emplace_back(NonEmpty{});
  return result;
}

}  // namespace quillon::vault
