// A noting function: it hands a statement's arguments to its visit row by row, each with its
// storage class, answers the argument the visit names as it is, and lives on its connection alone
// and only as long as the object does.

#include "core/sqlite/noting_function.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "tests/core/sqlite/memory_connection.h"
#include "tests/core/sqlite/value_view_text.h"

using namespace quillon::sqlite;

namespace {

using quillon::sqlite::test::memory_connection;
using quillon::sqlite::test::text_of;

std::vector<std::string> rows_of(Connection& db, std::string_view sql) {
  auto rows = db.query_rows(sql, {}, first_column<std::string>);
  EXPECT_TRUE(rows) << rows.error().message;
  return rows.value_or(std::vector<std::string>{});
}

TEST(NotingFunction, TellsEachRowsArgumentsAndAnswersTheNamedOneAsItIs) {
  Connection db = memory_connection();
  ASSERT_TRUE(db.execute_batch("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, score REAL, raw BLOB);"
                               "INSERT INTO t VALUES (1, 'a', 1.5, x'01'), (2, 'b', 2, NULL), (3, 'c', -0.25, NULL);"));
  std::vector<std::string> told;
  auto noted = NotingFunction::create(db, "noted", 3, [&](std::span<const ValueView> values) {
    told.push_back(fmt::format("{} {} {}", text_of(values[0]), text_of(values[1]), text_of(values[2])));
    return std::size_t{2};
  });
  ASSERT_TRUE(noted) << noted.error().message;

  // In a SET, the old value told and the new one written as it was given.
  ASSERT_TRUE(db.execute("UPDATE t SET score = noted(score, raw, 7) WHERE id <= 2"));
  EXPECT_EQ(told, (std::vector<std::string>{"1.5 blob 7", "2 - 7"}));
  EXPECT_EQ(rows_of(db, "SELECT typeof(score) || ' ' || score FROM t ORDER BY id"),
            (std::vector<std::string>{"real 7.0", "real 7.0", "real -0.25"}));

  // In a WHERE, each row's columns and its condition, and the rows whose condition holds go.
  told.clear();
  auto deleted = db.execute("DELETE FROM t WHERE noted(id, name, score < 0)");
  ASSERT_TRUE(deleted) << deleted.error().message;
  EXPECT_EQ(*deleted, 1);
  EXPECT_EQ(told, (std::vector<std::string>{"1 'a' 0", "2 'b' 0", "3 'c' 1"}));
}

TEST(NotingFunction, LivesOnceOnItsConnectionAndGoesWithTheObject) {
  Connection db = memory_connection();
  Connection other = memory_connection();
  const auto first = [](std::span<const ValueView>) { return std::size_t{0}; };
  {
    auto noted = NotingFunction::create(db, "noted", 1, first);
    ASSERT_TRUE(noted) << noted.error().message;
    EXPECT_FALSE(NotingFunction::create(db, "noted", 1, first));
    EXPECT_TRUE(NotingFunction::create(other, "noted", 1, first));
    EXPECT_EQ(rows_of(db, "SELECT noted('x')"), std::vector<std::string>{"x"});
  }
  const auto gone = db.execute("SELECT noted(1)");
  ASSERT_FALSE(gone);
  EXPECT_NE(gone.error().message.find("no such function: noted"), std::string::npos) << gone.error().message;
  EXPECT_TRUE(NotingFunction::create(db, "noted", 1, first));

  // Ended while a statement of the connection runs, it still answers that statement.
  ASSERT_TRUE(db.execute_batch("CREATE TABLE t (x INTEGER); INSERT INTO t VALUES (1), (2);"));
  std::optional<Statement> running;
  {
    auto noted = NotingFunction::create(db, "noted", 1, first);
    ASSERT_TRUE(noted) << noted.error().message;
    auto prepared = db.prepare("SELECT noted(x) FROM t");
    ASSERT_TRUE(prepared) << prepared.error().message;
    running.emplace(std::move(*prepared));
    ASSERT_TRUE(running->step().value_or(false));
  }
  ASSERT_TRUE(running->step().value_or(false));
  EXPECT_EQ(running->row().get<std::int64_t>(0).value_or(0), 2);

  for (const int arguments : {0, NotingFunction::most_arguments + 1}) {
    EXPECT_FALSE(NotingFunction::create(db, "other", arguments, first)) << arguments;
  }
}

}  // namespace
