/*
 * Gives each migration test a database file of its own, copied from one that the database core
 * builds once per process. A test calls set_up_version_1 before anything that reaches connection,
 * which opens the file on first use and keeps it open. It then moves the file on with migrated and
 * works on it through the SQL helpers. A failed statement is recorded as the test's failure, and
 * the helper goes on, with a fallback where it returns a value.
 */
#include "tests/vault/migrations/migration_test_support.h"

#include <chrono>
#include <stdexcept>

#include "app/db/open.h"
#include "core/time/rfc3339.h"
#include "vault/vault_queries.h"

namespace quillon::vault::test {

MigrationTest::MigrationTest()
    : path_(folder_.path() / "primary.db"), clock_(*time::parse_rfc3339("2025-03-07T09:05:00.25Z")) {}

namespace {

// The database core's set-up is the slow part of these tests: it runs once, and each test copies its file.
const std::filesystem::path& version_1_file() {
  // Declared before the file, so the folder exists when the lambda runs and outlives the path that
  // points into it.
  static const testing::TempFolder folder;
  static const std::filesystem::path file = [] {
    std::filesystem::path path = folder.path() / "version_1.db";
    auto database = db::open_database(path);
    if (!database) throw std::runtime_error(database.error().message);
    return path;
  }();
  return file;
}

}  // namespace

void MigrationTest::set_up_version_1() {
  std::filesystem::copy_file(version_1_file(), path_, std::filesystem::copy_options::overwrite_existing);
}

sqlite::Connection& MigrationTest::connection() {
  if (!connection_) {
    auto opened = sqlite::Connection::open(path_.string(), sqlite::default_open_flags, std::chrono::seconds(5));
    // GoogleTest reports the exception as the test's failure.
    if (!opened) throw std::runtime_error(opened.error().message);
    // What the tests look at does not depend on the data reaching the disk.
    (void)opened->execute_batch("PRAGMA synchronous = OFF;");
    connection_.emplace(std::move(*opened));
  }
  return *connection_;
}

MigrationReport MigrationTest::migrated(std::uint32_t target) {
  auto report = run_migrations(connection(), target, "vid", "0.1.0");
  EXPECT_TRUE(report) << report.error().message();
  return report.value_or(MigrationReport{});
}

void MigrationTest::run(std::string_view sql) {
  auto ran = execute_statements(connection(), sql);
  EXPECT_TRUE(ran) << sql << ": " << ran.error().message();
}

std::int64_t MigrationTest::integer(std::string_view sql) {
  auto value = query_single_row(connection(), sql, {}, integer_reader);
  EXPECT_TRUE(value) << sql << ": " << value.error().message();
  // The fallback differs from any count, so a failed query cannot pass for a count of 0.
  return value.value_or(-1);
}

std::string MigrationTest::text(std::string_view sql) {
  auto value = query_single_row(connection(), sql, {}, text_reader);
  EXPECT_TRUE(value) << sql << ": " << value.error().message();
  return value.value_or("");
}

std::vector<std::string> MigrationTest::texts(std::string_view sql) {
  auto values = query_row_list(connection(), sql, {}, text_reader);
  EXPECT_TRUE(values) << sql << ": " << values.error().message();
  return values.value_or(std::vector<std::string>{});
}

// SQLite refuses BEGIN inside an open transaction, so a failure means there is one. Otherwise
// COMMIT ends what BEGIN started and nothing changes.
bool MigrationTest::in_transaction() { return !connection().execute_batch("BEGIN; COMMIT;"); }

}  // namespace quillon::vault::test
