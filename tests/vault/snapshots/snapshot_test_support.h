#pragma once
// The setting of the snapshot, safe-migration and vault-command tests: a vault folder of its own
// with a database at a chosen schema version, a fake clock standing at a whole second, and readers
// that look at the files the way an outside tool would (libzstd's own decoder, a plain connection).
// Header-only, so that the command tests of tests/app share it.

#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include <gtest/gtest.h>
#include <zstd.h>

#include "app/db/open.h"
#include "core/sqlite/connection.h"
#include "core/time/fake_clock.h"
#include "core/time/rfc3339.h"
#include "tests/support/system_test_support.h"
#include "vault/migrations/runner.h"
#include "vault/migrations/schema_version.h"
#include "vault/vault_layout.h"
#include "vault/vault_queries.h"

namespace quillon::vault::test {

namespace fs = std::filesystem;

// The fake clock's moment and the file-name stamp it gives.
inline constexpr std::string_view clock_start = "2025-03-01T08:15:42Z";
inline constexpr std::string_view stamp = "20250301T081542";

inline sqlite::Connection open_plain(const fs::path& path) {
  auto opened = sqlite::Connection::open(path.native(), sqlite::default_open_flags, std::chrono::seconds(5));
  if (!opened) throw std::runtime_error(opened.error().message);
  return std::move(*opened);
}

inline std::int64_t integer_of(sqlite::Connection& connection, std::string_view sql) {
  auto value = query_single_row(connection, sql, {}, integer_reader);
  if (!value) throw std::runtime_error(value.error().message());
  return *value;
}

inline std::string text_of(sqlite::Connection& connection, std::string_view sql) {
  auto value = query_single_row(connection, sql, {}, text_reader);
  if (!value) throw std::runtime_error(value.error().message());
  return *value;
}

inline void run_sql(sqlite::Connection& connection, std::string_view sql) {
  if (auto ran = execute_statements(connection, sql); !ran) throw std::runtime_error(ran.error().message());
}

// A database file migrated to `version` (0: the database core's unversioned set-up; above the
// current version: the current one stamped higher), built once per test binary and copied by each
// test.
inline const fs::path& database_at_version(std::uint32_t version) {
  static const testing::TempFolder folder;
  static std::map<std::uint32_t, fs::path> built;
  if (auto found = built.find(version); found != built.end()) return found->second;
  const fs::path path = folder.path() / ("v" + std::to_string(version) + ".db");
  if (!db::open_database(path)) throw std::runtime_error("database core set-up failed");
  {
    auto connection = open_plain(path);
    if (version > 0) {
      const std::uint32_t target = std::min(version, CURRENT_SCHEMA_VERSION);
      if (!run_migrations(connection, target, "vid", "0.1.0")) throw std::runtime_error("migration failed");
      if (version > CURRENT_SCHEMA_VERSION) run_sql(connection, "PRAGMA user_version = " + std::to_string(version));
    }
    run_sql(connection, "PRAGMA wal_checkpoint(TRUNCATE); PRAGMA journal_mode = DELETE;");
  }
  return built.emplace(version, path).first->second;
}

// The whole content of a zstd file, decoded by libzstd's own streaming decoder; empty when the
// stream is damaged or cut off.
inline std::string zstd_decoded(const fs::path& path) {
  const std::string compressed = testing::read_text(path);
  ZSTD_DCtx* context = ZSTD_createDCtx();
  std::string out;
  char buffer[65536];
  ZSTD_inBuffer input{compressed.data(), compressed.size(), 0};
  std::size_t remaining = 1;
  while (input.pos < input.size) {
    ZSTD_outBuffer output{buffer, sizeof buffer, 0};
    remaining = ZSTD_decompressStream(context, &output, &input);
    if (ZSTD_isError(remaining)) break;
    out.append(buffer, output.pos);
  }
  ZSTD_freeDCtx(context);
  return remaining == 0 ? out : std::string();
}

// An index of `count` automatic entries "<prefix>0", "<prefix>1", … a minute apart from 07:00Z,
// of one compressed byte each and without files.
inline std::string automatic_entries_index(std::string_view prefix, int count) {
  std::string entries;
  for (int minute = 0; minute < count; ++minute) {
    const std::string id = std::string(prefix) + std::to_string(minute);
    if (!entries.empty()) entries += ",";
    entries += R"({"id":")" + id + R"(","file":")" + id + R"(.db.zst","reason":"auto:x","schema_version":13,)" +
               R"("created_at":"2025-03-01T07:0)" + std::to_string(minute) +
               R"(:00Z","app_version":"0.1.0","size_bytes":1,"compressed_bytes":1})";
  }
  return R"({"snapshots":[)" + entries + "]}";
}

inline std::string zstd_encoded(std::string_view bytes) {
  std::string out(ZSTD_compressBound(bytes.size()), '\0');
  out.resize(ZSTD_compress(out.data(), out.size(), bytes.data(), bytes.size(), 3));
  return out;
}

// While it lives, a write that would take a file of this process past `bytes` fails ("File too
// large") as it would on a full disk, instead of ending the process.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) : old_signal_(std::signal(SIGXFSZ, SIG_IGN)) {
    ::getrlimit(RLIMIT_FSIZE, &before_);
    const rlimit limited{bytes, before_.rlim_max};
    if (::setrlimit(RLIMIT_FSIZE, &limited) != 0) throw std::runtime_error("setrlimit failed");
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &before_);
    std::signal(SIGXFSZ, old_signal_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit before_{};
  void (*old_signal_)(int);
};

// A vault folder (under a parent of its own, so that its name can be chosen) holding a database
// at a chosen version, with the fake clock standing at clock_start.
class VaultTest : public ::testing::Test {
 protected:
  explicit VaultTest(std::string_view folder_name = "vault") : root_(parent_.path() / std::string(folder_name)) {
    fs::create_directories(root_);
  }

  const fs::path& root() const { return root_; }
  fs::path db_path() const { return vault_db_path(root_); }
  fs::path snapshots() const { return vault_snapshots_dir(root_); }
  fs::path index_path() const { return snapshots() / "index.json"; }

  void put_database(std::uint32_t version) {
    fs::create_directories(vault_data_dir(root_));
    fs::copy_file(database_at_version(version), db_path(), fs::copy_options::overwrite_existing);
  }

  sqlite::Connection connect() { return open_plain(db_path()); }

  void write_index(std::string_view text) {
    fs::create_directories(snapshots());
    testing::write_text(index_path(), text);
  }
  std::string index_text() const { return testing::read_text(index_path()); }

  time::FakeClock clock_{*time::parse_rfc3339(clock_start)};

 private:
  testing::TempFolder parent_;
  fs::path root_;
  time::ScopedClock clock_in_use_{clock_};
};

}  // namespace quillon::vault::test
