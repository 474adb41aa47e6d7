// The two query shapes: what each refuses, and that a row list is whole or nothing.

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "tests/vault/migrations/migration_test_support.h"
#include "vault/vault_queries.h"

namespace quillon::vault::test {
namespace {

class VaultQueries : public MigrationTest {
 protected:
  // Column v has no declared type, so SQLite stores each value as given, which lets a later test
  // put an integer among texts. The two rows get ids 1 and 2.
  void SetUp() override { run("CREATE TABLE t (id INTEGER PRIMARY KEY, v); INSERT INTO t (v) VALUES ('a'), ('b');"); }
};

TEST_F(VaultQueries, SingleRowWithTooFewParametersFailsBeforeRunning) {
  // An insert makes an unwanted run visible in the row count. SQLite treats an unbound ?2 as NULL,
  // so without the check of the parameter count this would quietly add a row.
  auto inserted = query_single_row(connection(), "INSERT INTO t (v) VALUES (?1 || ?2) RETURNING id", {"x"},
                                   integer_reader);
  ASSERT_FALSE(inserted);
  EXPECT_EQ(inserted.error().message(), "SQLite error: Wrong number of parameters passed to query. Got 1, needed 2");
  EXPECT_EQ(integer("SELECT COUNT(*) FROM t"), 2);
}

TEST_F(VaultQueries, NoRowFailsTheSingleRowAndIsNoneForTheOptionalOne) {
  constexpr std::string_view absent = "SELECT v FROM t WHERE id = ?1";
  auto single = query_single_row(connection(), absent, {9}, text_reader);
  ASSERT_FALSE(single);
  EXPECT_EQ(single.error().message(), "SQLite error: Query returned no rows");

  auto optional = query_optional_row(connection(), absent, {9}, text_reader);
  ASSERT_TRUE(optional) << optional.error().message();
  // Success with an empty optional: the absent row is an answer here, not an error.
  EXPECT_EQ(*optional, std::nullopt);
  EXPECT_EQ(query_optional_row(connection(), absent, {1}, text_reader).value_or(std::nullopt), "a");
}

TEST_F(VaultQueries, CountRefusesANegativeNumber) {
  // The alias matters, because the error names the column as well as its index.
  auto count = query_single_row(connection(), "SELECT -1 AS n", {}, count_reader);
  ASSERT_FALSE(count);
  EXPECT_EQ(count.error().message(), "SQLite error: Integer -1 out of range at index: 0, name: n");
  EXPECT_EQ(query_single_row(connection(), "SELECT COUNT(*) FROM t", {}, count_reader).value_or(0), 2u);
}

TEST_F(VaultQueries, RowListFailsWholeOnOneBadRow) {
  // The integer gets id 3, after two good rows and before another, so the list fails when part of
  // it has already been read. The last check reads the good rows 1, 2 and 4 without trouble.
  run("INSERT INTO t (v) VALUES (3), ('d');");
  auto listed = query_row_list(connection(), "SELECT v FROM t ORDER BY id", {}, text_reader);
  ASSERT_FALSE(listed);
  EXPECT_EQ(listed.error().message(), "SQLite error: Invalid column type Integer at index: 0, name: v");
  EXPECT_EQ(texts("SELECT v FROM t WHERE id <> 3 ORDER BY id"), (std::vector<std::string>{"a", "b", "d"}));
}

}  // namespace
}  // namespace quillon::vault::test
