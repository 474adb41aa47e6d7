/*
 * Runs single queries for the tests and hands back plain values that can be compared with
 * literals. A failed query is recorded as a test failure with its SQL and message, and the caller
 * then gets an empty value, so the test goes on. The other helpers work on the file at a path:
 * they open it, fill it from a fixture's SQL, or read the counters in its log index.
 */
#include "tests/app/db/db_test_support.h"

#include "app/db/open.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>

namespace quillon::db::test {

namespace {

std::expected<std::string, sqlite::Error> joined_columns(const sqlite::Row& row) {
  std::string joined;
  for (int index = 0; index < row.column_count(); ++index) {
    if (index > 0) joined += "|";
    switch (row.storage_class(index)) {
      case sqlite::StorageClass::null: joined += "NULL"; break;
      case sqlite::StorageClass::integer: joined += std::to_string(*row.get<std::int64_t>(index)); break;
      // The "{}" form writes the shortest digits that read back as the same double, so two
      // different sums never compare equal as text.
      case sqlite::StorageClass::real: joined += fmt::format("{}", *row.get<double>(index)); break;
      case sqlite::StorageClass::text: {
        auto value = row.get<std::string>(index);
        // A text value that cannot be read makes the whole row an error instead of a shortened
        // string.
        if (!value) return std::unexpected(value.error());
        joined += *value;
        break;
      }
      case sqlite::StorageClass::blob: joined += "<blob>"; break;
    }
  }
  return joined;
}

template <class T>
T first_value(Database& database, std::string_view sql) {
  auto value = database.with_connection([&](sqlite::Connection& connection) {
    return connection.query_one(sql, {}, sqlite::first_column<T>);
  });
  // EXPECT is used because ASSERT would need a function returning void. The message is evaluated
  // only on failure, so error() is not called on a value.
  EXPECT_TRUE(value) << sql << ": " << value.error().message;
  return value.value_or(T{});
}

}  // namespace

std::int64_t integer(Database& database, std::string_view sql) { return first_value<std::int64_t>(database, sql); }

double real(Database& database, std::string_view sql) { return first_value<double>(database, sql); }

std::string text(Database& database, std::string_view sql) { return first_value<std::string>(database, sql); }

std::vector<std::string> rows(sqlite::Connection& connection, std::string_view sql) {
  auto listed = connection.query_rows(sql, {}, joined_columns);
  EXPECT_TRUE(listed) << sql << ": " << listed.error().message;
  return listed.value_or(std::vector<std::string>{});
}

std::vector<std::string> rows(Database& database, std::string_view sql) {
  auto listed = database.with_connection(
      [&](sqlite::Connection& connection) { return connection.query_rows(sql, {}, joined_columns); });
  EXPECT_TRUE(listed) << sql << ": " << listed.error().message;
  return listed.value_or(std::vector<std::string>{});
}

std::unique_ptr<Database> open_or_fail(const std::filesystem::path& path) {
  auto database = open_database(path);
  EXPECT_TRUE(database) << database.error().message;
  // A failed open gives null after the failure is recorded, so a test has to check the pointer
  // before using it.
  return database ? std::move(*database) : nullptr;
}

void write_fixture(const std::filesystem::path& path, std::string_view name) {
  const auto source = std::filesystem::path(QUILLON_TESTS_APP_DIR) / "db" / "schema" / "fixtures" / name;
  std::ifstream file(source);
  ASSERT_TRUE(file) << source;
  std::stringstream sql;
  sql << file.rdbuf();
  // The connection is opened directly and not through open_database, so the file gets the
  // fixture's own tables.
  auto connection = sqlite::Connection::open(path.string(), sqlite::default_open_flags, std::chrono::milliseconds(0));
  ASSERT_TRUE(connection) << connection.error().message;
  auto written = connection->execute_batch(sql.str());
  ASSERT_TRUE(written) << name << ": " << written.error().message;
}

WalFrames wal_frames(const std::filesystem::path& path) {
  std::ifstream index(path.native() + "-shm", std::ios::binary);
  std::ostringstream read;
  read << index.rdbuf();
  const std::string bytes = read.str();
  WalFrames frames;
  // The index header (48 bytes, in the machine's byte order) holds mxFrame at 16 and is kept
  // twice; nBackfill follows the two copies.
  if (bytes.size() < 100) return frames;
  // The first counter fills bytes 16 to 19 and the second 96 to 99, which is why 100 bytes are the
  // least accepted. A missing index reads as an empty string and leaves both at 0.
  std::memcpy(&frames.in_log, bytes.data() + 16, sizeof frames.in_log);
  std::memcpy(&frames.copied, bytes.data() + 96, sizeof frames.copied);
  return frames;
}

}  // namespace quillon::db::test
