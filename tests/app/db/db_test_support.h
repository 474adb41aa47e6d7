#pragma once
// Helpers of the database tests: a fresh folder per test, reading values through the handle, and
// building files the way earlier releases left them.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/db/database.h"
#include "core/sqlite/connection.h"
#include "tests/support/system_test_support.h"

namespace quillon::db::test {

// A folder of its own, removed with the object.
using TempFolder = quillon::testing::TempFolder;

// The first column of the first row of `sql`; the test fails when the query does.
std::int64_t integer(Database& database, std::string_view sql);
double real(Database& database, std::string_view sql);
std::string text(Database& database, std::string_view sql);
// Every row of `sql`, its columns joined by "|" (NULL written as "NULL").
std::vector<std::string> rows(Database& database, std::string_view sql);
std::vector<std::string> rows(sqlite::Connection& connection, std::string_view sql);

std::unique_ptr<Database> open_or_fail(const std::filesystem::path& path);

// Creates `path` (a file) from the SQL fixture `name` of tests/app/db/schema/fixtures.
void write_fixture(const std::filesystem::path& path, std::string_view name);

// The frames in the write-ahead log of the database at `path` and how many of them a checkpoint
// has copied into the file, as the log's index (the "-shm" file) holds them; 0 and 0 without one.
struct WalFrames {
  std::uint32_t in_log = 0;
  std::uint32_t copied = 0;
};
WalFrames wal_frames(const std::filesystem::path& path);

}  // namespace quillon::db::test
