#include "core/sqlite/transaction.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace quillon::sqlite;

namespace {

class SqliteTransaction : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(db.execute_batch("CREATE TABLE t (x INTEGER);")); }

  std::int64_t rows() { return db.query_one("SELECT count(*) FROM t", {}, first_column<std::int64_t>).value_or(-1); }

  // Inserts one row inside a transaction and commits only when asked; an early return leaves it.
  std::expected<void, Error> insert(bool commit) {
    auto transaction = Transaction::begin_deferred(db);
    if (!transaction) return std::unexpected(transaction.error());
    if (auto inserted = db.execute("INSERT INTO t VALUES (1)"); !inserted) return std::unexpected(inserted.error());
    if (!commit) return {};
    return transaction->commit();
  }

  Connection db = std::move(*Connection::open(":memory:", default_open_flags, std::chrono::milliseconds(0)));
};

}  // namespace

TEST_F(SqliteTransaction, CommitKeepsTheRows) {
  ASSERT_TRUE(insert(true));
  EXPECT_EQ(rows(), 1);
}

TEST_F(SqliteTransaction, LeavingWithoutCommitRollsBack) {
  ASSERT_TRUE(insert(false));
  EXPECT_EQ(rows(), 0);
  // The connection is out of the transaction again: a new one can begin.
  ASSERT_TRUE(insert(true));
  EXPECT_EQ(rows(), 1);
}
