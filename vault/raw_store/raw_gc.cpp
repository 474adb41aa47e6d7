#include "vault/raw_store/raw_gc.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

#include "core/json/record.h"
#include "vault/file_access.h"
#include "vault/raw_store/raw_index.h"
#include "vault/raw_store/raw_stats.h"
#include "vault/raw_store/raw_store.h"
#include "vault/vault_layout.h"
#include "vault/vault_queries.h"

namespace quillon::vault {
namespace {

namespace fs = std::filesystem;

// The entries of `folder` that can be read and are not links, in listing order; none when the
// folder cannot be listed.
template <class Visit>
std::error_code for_each_entry(const fs::path& folder, Visit&& visit) {
  std::error_code failure;
  fs::directory_iterator entries(folder, failure);
  if (failure) return failure;
  for (const fs::directory_iterator end; entries != end; entries.increment(failure)) {
    if (failure) break;
    std::error_code unreadable;
    const fs::file_status status = entries->symlink_status(unreadable);
    if (unreadable || fs::is_symlink(status)) continue;
    if (auto stopped = visit(entries->path(), status)) return stopped;
  }
  return {};
}

std::uint64_t count_blob_files(const fs::path& cache) {
  std::uint64_t files = 0;
  for_each_entry(cache, [&](const fs::path& path, fs::file_status status) {
    if (fs::is_directory(status)) {
      std::error_code failure;
      for (fs::directory_iterator inside(path, failure), end; !failure && inside != end; inside.increment(failure)) {
        ++files;
      }
    } else if (fs::is_regular_file(status)) {
      ++files;
    }
    return std::error_code{};
  });
  return files;
}

bool is_blob_name(const std::string& name) {
  constexpr std::string_view suffix = ".json.zst";
  return name.size() == 64 + suffix.size() && name.ends_with(suffix) &&
         std::all_of(name.begin(), name.begin() + 64, [](unsigned char c) { return std::isxdigit(c) != 0; });
}

// Walks the orphan candidates with the existence statement prepared once.
class OrphanSweep {
 public:
  OrphanSweep(sqlite::Statement exists) : exists_(std::move(exists)) {}

  std::expected<void, VaultError> check_orphan_blob(const fs::path& path, fs::file_status status) {
    if (!fs::is_regular_file(status)) return {};
    const std::string name = path.filename().native();
    if (!is_blob_name(name)) return {};
    auto known = key_exists(std::string_view(name).substr(0, 64));
    if (!known) return std::unexpected(std::move(known.error()));
    if (*known) return {};
    std::error_code removed;
    fs::remove(path, removed);
    if (removed) return std::unexpected(io_error_at(path, removed));
    ++deleted_;
    return {};
  }

  std::uint64_t deleted() const { return deleted_; }

 private:
  std::expected<bool, VaultError> key_exists(std::string_view key) {
    if (auto bound = exists_.bind({key}); !bound) return std::unexpected(sqlite_error(bound.error()));
    auto stepped = exists_.step();
    if (!stepped) return std::unexpected(sqlite_error(stepped.error()));
    auto count = exists_.row().get<std::int64_t>(0);
    if (!count) return std::unexpected(sqlite_error(count.error()));
    return *count > 0;
  }

  sqlite::Statement exists_;
  std::uint64_t deleted_ = 0;
};

}  // namespace

const json::RecordTable& RawGcResult::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"RawGcResult", {
      field<&RawGcResult::deleted>("deleted"),
      field<&RawGcResult::bytes_freed>("bytes_freed"),
  }};
  return table;
}

std::expected<RawClearCounts, VaultError> clear_raw_store(sqlite::Connection& connection, const fs::path& root) {
  auto rows = query_single_row(connection, queries::raw_row_count, {}, integer_reader);
  if (!rows) return std::unexpected(std::move(rows.error()));
  auto bytes = raw_total_compressed_bytes(connection);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  if (auto deleted = execute_statement(connection, queries::raw_delete_all); !deleted) {
    return std::unexpected(std::move(deleted.error()));
  }
  RawClearCounts counts{static_cast<std::uint64_t>(std::max<std::int64_t>(*rows, 0)), 0, *bytes};
  const fs::path cache = vault_raw_cache_dir(root);
  if (!has_metadata(cache)) {
    if (auto created = create_folders(cache); !created) return std::unexpected(std::move(created.error()));
    return counts;
  }
  counts.files = count_blob_files(cache);
  std::error_code failure;
  fs::remove_all(cache, failure);
  if (failure) return std::unexpected(io_error_at(cache, failure));
  if (auto created = create_folders(cache); !created) return std::unexpected(std::move(created.error()));
  return counts;
}

std::expected<RawGcResult, VaultError> gc_raw_older_than(sqlite::Connection& connection, const fs::path& root,
                                                         time::UtcInstant cutoff) {
  auto old = list_raw_entries(connection, RawQuery{.fetched_before = cutoff});
  if (!old) return std::unexpected(std::move(old.error()));
  auto delete_row = connection.prepare(queries::raw_entry_delete);
  if (!delete_row) return std::unexpected(sqlite_error(delete_row.error()));
  RawGcResult result;
  for (const RawIndexEntry& entry : *old) {
    if (auto bound = delete_row->bind({entry.sha256}); !bound) return std::unexpected(sqlite_error(bound.error()));
    if (auto ran = delete_row->run(); !ran) return std::unexpected(sqlite_error(ran.error()));
    if (auto removed = remove_raw_blob(root, entry.sha256); !removed) return std::unexpected(std::move(removed.error()));
    ++result.deleted;
    result.bytes_freed += static_cast<std::uint64_t>(std::max<std::int64_t>(entry.compressed_bytes, 0));
  }
  return result;
}

std::expected<std::uint64_t, VaultError> gc_raw_orphans(sqlite::Connection& connection, const fs::path& root) {
  const fs::path cache = vault_raw_cache_dir(root);
  if (!has_metadata(cache)) return 0;
  auto exists = connection.prepare(queries::raw_key_count);
  if (!exists) return std::unexpected(sqlite_error(exists.error()));
  OrphanSweep sweep(std::move(*exists));
  std::optional<VaultError> stopped;
  // The walk stops at the first failure, which `stopped` keeps.
  auto check = [&](const fs::path& path, fs::file_status status) {
    if (auto checked = sweep.check_orphan_blob(path, status); !checked) {
      stopped = std::move(checked.error());
      return std::make_error_code(std::errc::interrupted);
    }
    return std::error_code{};
  };
  const std::error_code listed = for_each_entry(cache, [&](const fs::path& path, fs::file_status status) {
    if (!fs::is_directory(status)) return check(path, status);
    const std::error_code inside = for_each_entry(path, check);
    return stopped ? inside : std::error_code{};
  });
  if (stopped) return std::unexpected(std::move(*stopped));
  if (listed) return std::unexpected(io_error_at(cache, listed));
  return sweep.deleted();
}

}  // namespace quillon::vault
