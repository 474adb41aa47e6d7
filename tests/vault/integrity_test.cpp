// The integrity check and its display texts.

#include <gtest/gtest.h>

#include "core/json/json.h"
#include "tests/vault/snapshots/snapshot_test_support.h"
#include "vault/integrity.h"

namespace quillon::vault::test {
namespace {

// Exercises the integrity check on a migrated vault, on literal SELECTs and on a file of plain
// text. run_integrity_pragma accepts the statement to run, so constant rows can play the part of
// check results without a damaged database; the resulting report then goes to display_text, or to
// json::write.
class IntegrityTest : public VaultTest {};

TEST_F(IntegrityTest, SoundDatabasePasses) {
  put_database(13);
  auto connection = connect();
  auto report = run_integrity_check(connection);
  ASSERT_TRUE(report) << report.error().message();
  EXPECT_TRUE(report->ok);
  EXPECT_TRUE(report->errors.empty());
  EXPECT_EQ(display_text(*report), "Full: ok (0 ms)");
  EXPECT_EQ(json::write(*report).value(), R"({"kind":"full","ok":true,"errors":[],"duration_ms":0})");
}

TEST_F(IntegrityTest, EveryRowOtherThanOkIsAProblem) {
  auto connection = open_plain(":memory:");
  // The 'ok' row is dropped and the others keep their order, which gives two issues with "a" as
  // the first.
  auto report = run_integrity_pragma(connection, "SELECT 'a' UNION ALL SELECT 'ok' UNION ALL SELECT 'b'",
                                     IntegrityKind::full);
  ASSERT_TRUE(report);
  EXPECT_FALSE(report->ok);
  EXPECT_EQ(report->errors, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(display_text(*report), "Full: 2 issue(s) (0 ms) — first: a");

  // No rows at all means no problem.
  auto empty = run_integrity_pragma(connection, "SELECT 'x' WHERE 0", IntegrityKind::quick);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->ok);
  // A failed report without errors must still be printable: the count is 0 and the text after
  // "first: " stays empty.
  EXPECT_EQ(display_text(IntegrityReport{.kind = IntegrityKind::foreign_key, .ok = false}),
            "ForeignKey: 0 issue(s) (0 ms) — first: ");
}

TEST_F(IntegrityTest, StatementsWithParametersAndUnreadableFilesAreSqliteFailures) {
  auto connection = open_plain(":memory:");
  auto refused = run_integrity_pragma(connection, "SELECT ?1", IntegrityKind::full);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().as<VaultError::Sqlite>(), nullptr) << refused.error().message();

  testing::write_text(root() / "not.db", "this is no database at all, only some text of some length.......");
  // SQLite reads the header lazily, so the failure surfaces in the check, not on opening.
  auto not_database = open_plain(root() / "not.db");
  EXPECT_EQ(run_integrity_check(not_database).error().message(), "SQLite error: file is not a database");
}

}  // namespace
}  // namespace quillon::vault::test
