// The row changes a watch tells of: each insert, update and delete of its table with the columns as
// they were and become, nothing of other tables, nothing after the watch ends, one watch at a time.

#include "core/sqlite/row_changes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "tests/core/sqlite/memory_connection.h"
#include "tests/core/sqlite/value_view_text.h"

using namespace quillon::sqlite;

namespace {

using quillon::sqlite::test::memory_connection;
using quillon::sqlite::test::text_of;

TEST(RowChangesWatch, TellsEachChangeOfItsTableWithTheColumnsBeforeAndAfter) {
  Connection db = memory_connection();
  ASSERT_TRUE(db.execute_batch("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT UNIQUE, score REAL);"
                               "CREATE TABLE other (x INTEGER); INSERT INTO t VALUES (1, 'a', 1.5);"));
  std::vector<std::string> told;
  {
    auto watch = RowChangesWatch::begin(db, "t", [&](const RowChange& change) {
      constexpr const char* kinds[] = {"insert", "update", "remove"};
      told.push_back(fmt::format("{} {} {} -> {} {}", kinds[static_cast<int>(change.kind())], text_of(change.before(1)),
                                 text_of(change.before(2)), text_of(change.after(1)), text_of(change.after(2))));
    });
    ASSERT_TRUE(watch) << watch.error().message;
    EXPECT_FALSE(RowChangesWatch::begin(db, "other", [](const RowChange&) {}));
    ASSERT_TRUE(db.execute_batch("INSERT INTO t (name, score) VALUES ('b', 2);"
                                 "INSERT INTO t (name, score) VALUES ('a', 3) ON CONFLICT (name) DO UPDATE SET score = 3;"
                                 "INSERT INTO other VALUES (7); DELETE FROM t WHERE name = 'b';"));
  }
  ASSERT_TRUE(db.execute_batch("DELETE FROM t;"));
  EXPECT_EQ(told, (std::vector<std::string>{"insert - - -> 'b' 2", "update 'a' 1.5 -> 'a' 3", "remove 'b' 2 -> - -"}));
  // The watch that ended leaves room for the next.
  EXPECT_TRUE(RowChangesWatch::begin(db, "t", [](const RowChange&) {}));
}

}  // namespace
