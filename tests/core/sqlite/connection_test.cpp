/*
 * Runs SQL against a new in-memory database in each test and checks what the connection hands
 * back. Tables are made with execute_batch, single statements with bound parameters go through
 * execute, and results are read with query_one or query_rows, which pass each row to a reader
 * function. Failures come back as values with a kind and a message, so the tests check those and
 * then often count rows to see what was really stored.
 */
#include "core/sqlite/connection.h"

#include <gtest/gtest.h>

#include <chrono>

#include "tests/core/sqlite/memory_connection.h"

using namespace quillon::sqlite;

namespace {

using quillon::sqlite::test::memory_connection;

// A failed query is recorded as a test failure and gives -1, which no count(*) can equal, so the
// caller's comparison fails as well.
std::int64_t count(Connection& connection, std::string_view sql) {
  auto counted = connection.query_one(sql, {}, first_column<std::int64_t>);
  EXPECT_TRUE(counted) << counted.error().message;
  return counted.value_or(-1);
}

}  // namespace

TEST(SqliteConnection, ExecuteBindsInOrderAndCountsChanges) {
  Connection db = memory_connection();
  ASSERT_TRUE(db.execute_batch("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, score REAL, note TEXT);"));
  // The nullptr is stored as NULL; the empty string in the next insert is stored as a text. The
  // counts below tell the two apart.
  auto inserted = db.execute("INSERT INTO t (name, score, note) VALUES (?1, ?2, ?3)", {"a", 1.5, nullptr});
  ASSERT_TRUE(inserted);
  EXPECT_EQ(*inserted, 1);
  EXPECT_EQ(db.last_insert_rowid(), 1);
  ASSERT_TRUE(db.execute("INSERT INTO t (name, score, note) VALUES (?1, ?2, ?3)", {"b", 2, std::string()}));
  EXPECT_EQ(db.last_insert_rowid(), 2);

  // An empty text stays a text: a null pointer must not turn it into NULL.
  EXPECT_EQ(count(db, "SELECT count(*) FROM t WHERE note = ''"), 1);
  EXPECT_EQ(count(db, "SELECT count(*) FROM t WHERE note IS NULL"), 1);

  // An optional that holds a value binds as that value. Both rows match, so the change count is 2.
  auto changed = db.execute("UPDATE t SET score = score + ?1", {std::optional<double>(1.0)});
  ASSERT_TRUE(changed);
  EXPECT_EQ(*changed, 2);
}

TEST(SqliteConnection, BlobsBindTheirBytesAsTheyAre) {
  Connection db = memory_connection();
  ASSERT_TRUE(db.execute_batch("CREATE TABLE t (id INTEGER, bytes BLOB);"));
  // The length is needed because the first byte is zero.
  const std::string bytes("\0\xff\x01", 3);
  ASSERT_TRUE(db.execute("INSERT INTO t VALUES (1, ?1), (2, ?2)", {Blob{bytes}, Blob{}}));
  auto stored = db.query_rows("SELECT typeof(bytes), hex(bytes) FROM t ORDER BY id", {},
                              [](const Row& row) -> std::expected<std::string, Error> {
                                // typeof shows the storage class and hex the exact bytes, so a
                                // value stored as text or cut at the zero byte would show.
                                return std::string(row.column_bytes(0)) + " " + std::string(row.column_bytes(1));
                              });
  ASSERT_TRUE(stored) << stored.error().message;
  // An empty blob is still a blob, not NULL.
  EXPECT_EQ(*stored, (std::vector<std::string>{"blob 00FF01", "blob "}));
}

TEST(SqliteConnection, WrongParameterCountIsAnError) {
  Connection db = memory_connection();
  ASSERT_TRUE(db.execute_batch("CREATE TABLE t (a INTEGER, b INTEGER);"));
  // One parameter is too few and three are too many for two placeholders. SQLite itself would take
  // an unbound placeholder as NULL, so the count of 0 below matters: no half-filled row was
  // stored.
  for (Params params : {Params{1}, Params{1, 2, 3}}) {
    auto result = db.execute("INSERT INTO t (a, b) VALUES (?1, ?2)", params);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, ErrorKind::parameter_count) << result.error().message;
  }
  EXPECT_EQ(count(db, "SELECT count(*) FROM t"), 0);
}

TEST(SqliteConnection, ParametersBuiltAtRunTime) {
  Connection db = memory_connection();
  ASSERT_TRUE(db.execute_batch("CREATE TABLE t (id INTEGER); INSERT INTO t VALUES (1), (2), (3), (4);"));
  // The SQL needs one placeholder for each element, here ?1 and ?2 for the values 2 and 4.
  const std::vector<Param> wanted = {2, 4};
  auto found = db.query_rows("SELECT id FROM t WHERE id IN (?1, ?2) ORDER BY id", Params(wanted),
                             first_column<std::int64_t>);
  ASSERT_TRUE(found) << found.error().message;
  EXPECT_EQ(*found, (std::vector<std::int64_t>{2, 4}));
}

TEST(SqliteConnection, PrepareTakesExactlyOneStatement) {
  Connection db = memory_connection();
  EXPECT_TRUE(db.prepare("SELECT 1;  \n"));
  // SQLite compiles only the first statement of a text and gives none for an empty one, without an
  // error in either case. Here both count as statement_count errors. Blanks after the closing
  // semicolon, as above, are allowed.
  for (std::string_view sql : {"", "  ;", "SELECT 1; SELECT 2"}) {
    auto prepared = db.prepare(sql);
    ASSERT_FALSE(prepared) << sql;
    EXPECT_EQ(prepared.error().kind, ErrorKind::statement_count);
  }
  auto broken = db.prepare("SELEC 1");
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().kind, ErrorKind::sqlite);
  EXPECT_NE(broken.error().message.find("syntax error"), std::string::npos);
}

TEST(SqliteConnection, BatchStopsAtFirstFailureAndKeepsWhatRan) {
  Connection db = memory_connection();
  // The batch is not one transaction: the row in `a` stays after the third statement fails, and
  // the fourth never runs. A caller that needs all or nothing must open a transaction itself.
  auto result = db.execute_batch(
      "CREATE TABLE a (x INTEGER); INSERT INTO a VALUES (1); INSERT INTO missing VALUES (1); "
      "CREATE TABLE b (x INTEGER);");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message, "no such table: missing");
  EXPECT_EQ(count(db, "SELECT count(*) FROM a"), 1);
  EXPECT_EQ(count(db, "SELECT count(*) FROM sqlite_master WHERE name = 'b'"), 0);
  // Rows a statement of the batch returns are ignored.
  EXPECT_TRUE(db.execute_batch("SELECT * FROM a; PRAGMA user_version;"));
}

TEST(SqliteConnection, QueryOneWithoutRowsIsKindNoRows) {
  Connection db = memory_connection();
  // WHERE 0 is false for the one possible row, so the query is valid but gives nothing.
  auto none = db.query_one("SELECT 1 WHERE 0", {}, first_column<std::int64_t>);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().kind, ErrorKind::no_rows);
  EXPECT_EQ(none.error().message, "Query returned no rows");
}

TEST(SqliteConnection, QueryRowsFailsWholeOnFirstBadRow) {
  Connection db = memory_connection();
  ASSERT_TRUE(db.execute_batch(
      "CREATE TABLE t (id INTEGER PRIMARY KEY, quantity);"
      "INSERT INTO t (quantity) VALUES (1), (2), ('three'), (4);"));
  // Rows 1 and 2 read well, but the text in row 3 makes the whole result an error and their values
  // are not returned. Index 1 is `quantity`, as columns count from 0.
  auto rows = db.query_rows("SELECT id, quantity FROM t ORDER BY id", {}, [](const Row& row) {
    return row.get<std::int64_t>(1);
  });
  ASSERT_FALSE(rows);
  EXPECT_EQ(rows.error().kind, ErrorKind::invalid_column_type);
  EXPECT_EQ(rows.error().message, "Invalid column type Text at index: 1, name: quantity");

  auto good = db.query_rows("SELECT quantity FROM t WHERE id <> 3 ORDER BY id", {}, first_column<std::int64_t>);
  ASSERT_TRUE(good);
  EXPECT_EQ(*good, (std::vector<std::int64_t>{1, 2, 4}));
}
