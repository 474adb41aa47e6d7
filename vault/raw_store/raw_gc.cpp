#include "vault/raw_store/raw_gc.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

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

// The entry's own kind (a link is not followed), from the listing when it tells it: asking the
// file system for every entry of a large cache would cost more than the listing.
fs::file_status own_status(const fs::directory_entry& entry, std::error_code& unreadable) {
  if (entry.is_symlink(unreadable)) return fs::file_status(fs::file_type::symlink);
  if (unreadable) return {};
  if (entry.is_directory(unreadable)) return fs::file_status(fs::file_type::directory);
  if (entry.is_regular_file(unreadable)) return fs::file_status(fs::file_type::regular);
  return fs::file_status(fs::file_type::unknown);
}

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
    const fs::file_status status = own_status(*entries, unreadable);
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

constexpr std::string_view blob_suffix = ".json.zst";

// The 64 digits of a blob file's name, none for a name of another form; whether they are hex
// digits is asked only of names that no key matches (the rare case).
std::optional<std::string_view> blob_key_of(std::string_view name) {
  if (name.size() != 64 + blob_suffix.size() || !name.ends_with(blob_suffix)) return std::nullopt;
  return name.substr(0, 64);
}

bool is_hex_of_either_case(std::string_view digits) {
  return std::ranges::all_of(digits, [](unsigned char c) { return std::isxdigit(c) != 0; });
}

// The index's keys, read once for the sweep: a lookup per file would cost several times the walk
// itself. Keys of 64 lower-case hex digits (all that the store writes) are held as their 32 bytes;
// any other key as it stands, so that a name matches exactly the keys it did.
class IndexKeys {
 public:
  static std::expected<IndexKeys, VaultError> read(sqlite::Connection& connection) {
    auto statement = connection.prepare(queries::raw_all_keys);
    if (!statement) return std::unexpected(sqlite_error(statement.error()));
    IndexKeys keys;
    while (true) {
      auto stepped = statement->step();
      if (!stepped) return std::unexpected(sqlite_error(stepped.error()));
      if (!*stepped) break;
      // A key that is no text names no file.
      const sqlite::Row row = statement->row();
      if (row.storage_class(0) == sqlite::StorageClass::text) keys.add(row.column_bytes(0));
    }
    // In key order already, unless an odd key sorts apart from its bytes.
    if (!std::ranges::is_sorted(keys.digests_)) std::ranges::sort(keys.digests_);
    return keys;
  }

  bool contains(std::string_view name) const {
    if (auto digest = digest_of(name)) return std::ranges::binary_search(digests_, *digest);
    return others_.contains(name);
  }

 private:
  using Digest = std::array<unsigned char, 32>;

  void add(std::string_view key) {
    if (auto digest = digest_of(key)) {
      digests_.push_back(*digest);
    } else {
      others_.emplace(key);
    }
  }

  static int lower_hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  }

  // The bytes of 64 lower-case hex digits; none for any other text.
  static std::optional<Digest> digest_of(std::string_view text) {
    if (text.size() != 64) return std::nullopt;
    Digest digest{};
    for (std::size_t i = 0; i < digest.size(); ++i) {
      const int high = lower_hex_value(text[2 * i]);
      const int low = lower_hex_value(text[2 * i + 1]);
      if (high < 0 || low < 0) return std::nullopt;
      digest[i] = static_cast<unsigned char>(high << 4 | low);
    }
    return digest;
  }

  std::vector<Digest> digests_;
  std::set<std::string, std::less<>> others_;
};

// Walks the orphan candidates against the keys read beforehand.
class OrphanSweep {
 public:
  explicit OrphanSweep(IndexKeys keys) : keys_(std::move(keys)) {}

  std::expected<void, VaultError> check_orphan_blob(const fs::path& path, fs::file_status status) {
    if (!fs::is_regular_file(status)) return {};
    const std::string_view name = file_name_of(path);
    const auto key = blob_key_of(name);
    if (!key || keys_.contains(*key) || !is_hex_of_either_case(*key)) return {};
    std::error_code removed;
    fs::remove(path, removed);
    if (removed) return std::unexpected(io_error_at(path, removed));
    ++deleted_;
    return {};
  }

  std::uint64_t deleted() const { return deleted_; }

 private:
  // The last component, without building a path for it.
  static std::string_view file_name_of(const fs::path& path) {
    const std::string_view full = path.native();
    const auto slash = full.rfind('/');
    return slash == std::string_view::npos ? full : full.substr(slash + 1);
  }

  IndexKeys keys_;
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
  auto old = query_row_list(connection, queries::raw_last_stored_before, {raw_fetched_at_text(cutoff)},
                            raw_entry_from_row);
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
  auto keys = IndexKeys::read(connection);
  if (!keys) return std::unexpected(std::move(keys.error()));
  OrphanSweep sweep(std::move(*keys));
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
