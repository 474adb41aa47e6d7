// Compacting the vault's file after a clearing: the file gives back what emptied tables freed, its
// write-ahead log ends empty, and the shared connection reads the compacted file; a database in
// memory is compacted alike.

#include "app/db/compaction.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/db/open.h"
#include "tests/app/db/store_test_support.h"

namespace quillon::db::test {
namespace {

class Compaction : public StoreTest {
 protected:
  // About 8 MB of finance lines, deleted again: the pages stay in the file, free.
  void fill_and_empty() {
    run("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 19999) "
        "INSERT INTO financial_reports (rrd_id, rr_dt, subject_name) SELECT i + 1, '2024-05-01', hex(randomblob(200)) "
        "FROM n; DELETE FROM financial_reports; INSERT INTO plan_values (date, product_id, plan_metric) "
        "VALUES ('2024-05-01', 1, 'plan_units')");
  }
  std::uintmax_t size_of(const std::filesystem::path& file) {
    std::error_code missing;
    const auto size = std::filesystem::file_size(file, missing);
    return missing ? 0 : size;
  }
};

TEST_F(Compaction, TheFileGivesBackItsFreePagesAndTheLogEndsEmpty) {
  fill_and_empty();
  ASSERT_TRUE(db().with_connection([](sqlite::Connection& connection) {
    return connection.execute_batch("PRAGMA wal_checkpoint(PASSIVE)");
  }));
  const auto before = size_of(path());
  ASSERT_GT(before, 4'000'000u);
  auto compacted = compact_database(db());
  ASSERT_TRUE(compacted) << compacted.error().message;
  EXPECT_LT(size_of(path()), before / 4);
  EXPECT_EQ(size_of(path().string() + "-wal"), 0u);
  EXPECT_EQ(rows("SELECT plan_metric FROM plan_values"), std::vector<std::string>{"plan_units"});
}

TEST(CompactionInMemory, VacuumsOnTheSharedConnection) {
  auto database = open_in_memory_database();
  ASSERT_TRUE(database) << database.error().message;
  auto compacted = compact_database(**database);
  ASSERT_TRUE(compacted) << compacted.error().message;
  EXPECT_EQ(integer(**database, "SELECT count(*) FROM dds_accounts"), 10);
}

}  // namespace
}  // namespace quillon::db::test
