#include "vault/import/raw_cache_restore.h"

#include <vector>

#include "vault/export/export_manifest.h"
#include "vault/export/zip_archive.h"
#include "vault/file_access.h"
#include "vault/vault_layout.h"

namespace quillon::vault {

namespace fs = std::filesystem;

namespace {

bool is_folder_entry(std::string_view name) { return name.ends_with('/') || name.ends_with('\\'); }

// "C:" at the start of a part: a drive, whichever system wrote the archive.
bool is_drive(std::string_view part) {
  return part.size() >= 2 && part[1] == ':' && ((part[0] >= 'A' && part[0] <= 'Z') || (part[0] >= 'a' && part[0] <= 'z'));
}

}  // namespace

std::optional<fs::path> raw_entry_target(std::string_view entry_name) {
  if (is_folder_entry(entry_name) || entry_name.size() <= raw_entry_prefix.size() ||
      !entry_name.starts_with(raw_entry_prefix)) {
    return std::nullopt;
  }
  std::string_view rest = entry_name.substr(raw_entry_prefix.size());
  if (rest.find('\0') != std::string_view::npos || is_drive(rest)) return std::nullopt;
  std::vector<std::string_view> parts;
  while (true) {
    const std::size_t cut = rest.find_first_of("/\\");
    const std::string_view part = rest.substr(0, cut);
    if (part.empty()) return std::nullopt;  // a root, or "//" inside the path
    if (part == "..") {
      if (parts.empty()) return std::nullopt;
      parts.pop_back();
    } else if (part != ".") {
      parts.push_back(part);
    }
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 1);
  }
  if (parts.empty()) return std::nullopt;
  fs::path target;
  for (const std::string_view part : parts) target /= fs::path(std::string(part));
  return target;
}

std::expected<std::uint64_t, VaultError> restore_raw_cache_from_zip(const fs::path& archive_path, const fs::path& root,
                                                                    const FreeSpaceProbe& free_space) {
  auto archive = open_archive_for_reading(archive_path);
  if (!archive) return std::unexpected(std::move(archive.error()));
  const fs::path raw_cache = vault_raw_cache_dir(root);
  std::uint64_t written = 0;
  const zip_int64_t count = zip_get_num_entries(archive->get(), 0);
  for (zip_int64_t index = 0; index < count; ++index) {
    const char* name = zip_get_name(archive->get(), static_cast<zip_uint64_t>(index), ZIP_FL_ENC_RAW);
    if (name == nullptr) return std::unexpected(zip_error(zip_get_error(archive->get())));
    const auto relative = raw_entry_target(name);
    if (!relative) continue;
    const fs::path target = raw_cache / *relative;
    if (auto created = create_folders(target.parent_path()); !created) return std::unexpected(created.error());
    auto extracted = extract_entry(archive->get(), static_cast<zip_uint64_t>(index), target, free_space);
    if (!extracted) return std::unexpected(io_error_at(target, extracted.error()));
    ++written;
  }
  if (written == 0 && !has_metadata(raw_cache)) {
    if (auto created = create_folders(raw_cache); !created) return std::unexpected(created.error());
  }
  return written;
}

}  // namespace quillon::vault
