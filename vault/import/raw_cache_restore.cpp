/*
 * Restores raw answers in two passes over the same archive. The first turns each entry name into a
 * relative path and reads the entry to its end, refusing the whole archive on the first bad one.
 * The second opens the archive again and extracts by the entry indexes the first pass gathered, so
 * the archive must not change in between. The second pass reports failure inside its result
 * instead of as an error, because files already written stay.
 */
#include "vault/import/raw_cache_restore.h"

#include <vector>

#include <fmt/format.h>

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
    // Both separators split the name on every platform. For "raw_cache/a/../b\c.json" the parts go
    // a, then none, then b and c.json, which gives b/c.json.
    const std::size_t cut = rest.find_first_of("/\\");
    const std::string_view part = rest.substr(0, cut);
    if (part.empty()) return std::nullopt;  // a root, or "//" inside the path
    if (part == "..") {
      // With nothing left to pop, ".." would leave the folder: "raw_cache/../x" is refused, while
      // "raw_cache/a/../x" becomes x.
      if (parts.empty()) return std::nullopt;
      parts.pop_back();
    } else if (part != ".") {
      parts.push_back(part);
    }
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 1);
  }
  // A name such as "raw_cache/a/.." resolves to the folder itself, which is no file to write.
  if (parts.empty()) return std::nullopt;
  fs::path target;
  for (const std::string_view part : parts) target /= fs::path(std::string(part));
  return target;
}

std::expected<std::vector<RawEntry>, VaultError> check_raw_entries(const fs::path& archive_path) {
  auto archive = open_archive_for_reading(archive_path);
  if (!archive) return std::unexpected(std::move(archive.error()));
  std::vector<RawEntry> entries;
  const zip_int64_t count = zip_get_num_entries(archive->get(), 0);
  for (zip_int64_t at = 0; at < count; ++at) {
    const auto index = static_cast<zip_uint64_t>(at);
    const char* name = zip_get_name(archive->get(), index, ZIP_FL_ENC_RAW);
    if (name == nullptr) return std::unexpected(zip_error(zip_get_error(archive->get())));
    auto relative = raw_entry_target(name);
    // Skipped entries are not read, so damage inside one does not refuse the archive.
    if (!relative) continue;
    if (auto read = check_entry(archive->get(), index); !read) {
      if (read.error() != longer_than_declared()) {
        return std::unexpected(VaultError{VaultError::Zip{fmt::format("{}: {}", name, read.error().message())}});
      }
      const std::uint64_t declared = declared_entry_size(archive->get(), index).value_or(0);
      return std::unexpected(VaultError{VaultError::IntegrityCheckFailed{
          fmt::format("{} holds more than the {} bytes its archive entry declares", name, declared)}});
    }
    entries.push_back({index, name, std::move(*relative)});
  }
  return entries;
}

RawRestore restore_raw_cache_from_zip(const fs::path& archive_path, const std::vector<RawEntry>& entries,
                                      const fs::path& root, const FreeSpaceProbe& free_space) {
  RawRestore restore;
  const auto stop = [&](VaultError failure) {
    // The failing entry counts as left out: with 5 entries and a failure on the third, written is
    // 2 and left_out is 3. When the archive cannot be reopened, all of them are left out.
    restore.left_out = entries.size() - restore.written;
    restore.failure = std::move(failure);
    return restore;
  };
  auto archive = open_archive_for_reading(archive_path);
  if (!archive) return stop(std::move(archive.error()));
  const fs::path raw_cache = vault_raw_cache_dir(root);
  for (const RawEntry& entry : entries) {
    const fs::path target = raw_cache / entry.relative;
    if (auto created = create_folders(target.parent_path()); !created) return stop(std::move(created.error()));
    if (auto extracted = extract_entry(archive->get(), entry.index, target, free_space); !extracted) {
      return stop(io_error_at(target, extracted.error()));
    }
    ++restore.written;
  }
  // Any failed entry has returned by now, so written is 0 only when there were no entries to
  // restore.
  if (restore.written == 0 && !has_metadata(raw_cache)) {
    if (auto created = create_folders(raw_cache); !created) return stop(std::move(created.error()));
  }
  return restore;
}

}  // namespace quillon::vault
