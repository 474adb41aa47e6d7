// Writing batches into the compliance tables on a migrated vault: the keyed tables refresh a row in
// place, the others insert only what no stored row matches (NULLs matching NULLs), and a batch that
// fails part-way keeps what it wrote before.

#include "app/compliance/store/upserts.h"

#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tests/app/compliance/store/compliance_rows.h"
#include "tests/app/db/store_test_support.h"

namespace quillon::compliance::test {
namespace {

// upsert_rows is one overload per row type and picks the store function, so the typed tests can
// write either keyed table through one name. upsert adds the success check for tests that only
// want the count; tests that expect a refusal call upsert_rows and look at the error.
class ComplianceUpserts : public db::test::StoreTest {
 protected:
  template <class Row>
  std::uint64_t upsert(const std::vector<Row>& rows) {
    auto written = upsert_rows(rows);
    EXPECT_TRUE(written) << written.error().message;
    // No test here expects 99, so a failed write also fails the count comparison of its caller.
    return written.value_or(99);
  }

  UpsertCount upsert_rows(const std::vector<WbPenaltyRow>& rows) { return upsert_wb_penalties(db(), rows); }
  UpsertCount upsert_rows(const std::vector<WbWarehouseMeasurementRow>& rows) {
    return upsert_wb_warehouse_measurements(db(), rows);
  }
  UpsertCount upsert_rows(const std::vector<WbDeductionRow>& rows) { return upsert_wb_deductions(db(), rows); }
  UpsertCount upsert_rows(const std::vector<WbGoodsLabelingRow>& rows) { return upsert_wb_goods_labeling(db(), rows); }
  UpsertCount upsert_rows(const std::vector<WbAntifraudOrderRow>& rows) {
    return upsert_wb_antifraud_orders(db(), rows);
  }
};

// The two tables keyed by `dim_id`, which take the same cases.
struct Penalties {
  // The typed tests reach a table only through these two static members: the name goes into their
  // SQL, and row() gives both a sample row and, through decltype, the row type.
  static constexpr const char* table = "wb_penalties";
  static WbPenaltyRow row(std::int64_t dim_id) { return penalty_row(dim_id); }
};
struct Measurements {
  static constexpr const char* table = "wb_warehouse_measurements";
  static WbWarehouseMeasurementRow row(std::int64_t dim_id) { return measurement_row(dim_id); }
};

// In the typed tests this class is a base that depends on the type parameter, which is why their
// bodies reach its members through this->.
template <class Table>
class KeyedUpserts : public ComplianceUpserts {
 protected:
  std::vector<std::string> stored(std::string_view columns) {
    // Each row comes back as one string with its columns joined by a bar and NULL spelled out, as
    // in "5|2". Ordering by the key makes the result independent of the order of writing.
    return rows(fmt::format("SELECT {} FROM {} ORDER BY dim_id", columns, Table::table));
  }
};
using KeyedTables = ::testing::Types<Penalties, Measurements>;
// Each TYPED_TEST below runs once for every type in this list, so another table keyed by dim_id
// joins by getting a struct like the two above and a place here.
TYPED_TEST_SUITE(KeyedUpserts, KeyedTables);

TYPED_TEST(KeyedUpserts, AnEmptyBatchTouchesNothingNotEvenTheLock) {
  // Poisoned before the first call, so any attempt to take the lock would turn into an error; the
  // count of 0 shows that the empty batch returned earlier.
  this->poison_lock();
  EXPECT_EQ(this->upsert(std::vector<decltype(TypeParam::row(0))>{}), 0u);
  // A batch of one row is refused, which proves that the lock really was poisoned when the empty
  // batch passed.
  auto refused = this->upsert_rows(std::vector{TypeParam::row(1)});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "db mutex poisoned");
}

TYPED_TEST(KeyedUpserts, AStoredRowTakesEveryNewValueButKeepsItsRawReference) {
  auto first = TypeParam::row(5);
  first.subject_name = "Костюмы";
  first.raw_ref_sha = std::string(64, 'a');
  ASSERT_EQ(this->upsert(std::vector{first}), 1u);

  // This row has neither subject_name nor raw_ref_sha. The first must overwrite the stored text
  // with NULL while the second must leave the stored reference alone, so the two columns follow
  // different rules on conflict.
  auto again = TypeParam::row(5);
  again.nm_id = 77;
  again.synced_at = "2024-06-02T08:00:00+00:00";
  EXPECT_EQ(this->upsert(std::vector{again}), 1u);
  EXPECT_EQ(this->stored("dim_id, nm_id, subject_name, raw_ref_sha, synced_at"),
            std::vector<std::string>{"5|77|NULL|" + std::string(64, 'a') + "|2024-06-02T08:00:00+00:00"});

  // A reference that is present does replace the stored one; only a missing one is ignored.
  again.raw_ref_sha = "bb";
  EXPECT_EQ(this->upsert(std::vector{again}), 1u);
  EXPECT_EQ(this->stored("raw_ref_sha"), std::vector<std::string>{"bb"});
}

TYPED_TEST(KeyedUpserts, TheLaterOfTwoEqualKeysWinsAndBothCount) {
  auto earlier = TypeParam::row(5);
  earlier.nm_id = 1;
  auto later = TypeParam::row(5);
  later.nm_id = 2;
  // The count is of rows written, not of distinct keys, so it can exceed the number of rows left
  // in the table.
  EXPECT_EQ(this->upsert(std::vector{earlier, later}), 2u);
  EXPECT_EQ(this->stored("dim_id, nm_id"), std::vector<std::string>{"5|2"});
}

TYPED_TEST(KeyedUpserts, TheKeyAloneDecidesSoAnotherSellerTakesTheRowOver) {
  ASSERT_EQ(this->upsert(std::vector{TypeParam::row(5)}), 1u);
  // The seller is not part of the key: the same dim_id under seller 2 updates the stored row, and
  // seller 1 no longer has it.
  auto moved = TypeParam::row(5);
  moved.seller_id = 2;
  EXPECT_EQ(this->upsert(std::vector{moved}), 1u);
  EXPECT_EQ(this->stored("dim_id, seller_id"), std::vector<std::string>{"5|2"});
}

TYPED_TEST(KeyedUpserts, AFailingRowStopsTheBatchAndKeepsTheRowsBeforeIt) {
  // ABORT undoes only the statement that raised it, so rows 1 to 4 remain unless the upsert itself
  // rolls them back.
  this->run(fmt::format("CREATE TRIGGER refuse_fifth BEFORE INSERT ON {} WHEN NEW.dim_id = 5 "
                        "BEGIN SELECT RAISE(ABORT, 'fifth row refused'); END;",
                        TypeParam::table));
  std::vector<decltype(TypeParam::row(0))> batch;
  // Goes on past the refused row, so that the absence of 6 and 7 shows the batch stopped instead
  // of skipping row 5.
  for (std::int64_t dim_id = 1; dim_id <= 7; ++dim_id) batch.push_back(TypeParam::row(dim_id));
  auto failed = this->upsert_rows(batch);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "fifth row refused");
  EXPECT_EQ(this->stored("dim_id"), (std::vector<std::string>{"1", "2", "3", "4"}));
}

TEST_F(ComplianceUpserts, RepeatedFinesAreSkippedAndCountNothing) {
  std::vector<WbGoodsLabelingRow> ten;
  for (std::int64_t nm_id = 1; nm_id <= 10; ++nm_id) ten.push_back(labeling_row(nm_id));
  // The parentheses matter: they copy the first four rows, while braces would make a vector of two
  // iterators.
  ASSERT_EQ(upsert(std::vector(ten.begin(), ten.begin() + 4)), 4u);
  // Four of the ten are already stored, so only the six new ones count.
  EXPECT_EQ(upsert(ten), 6u);
  EXPECT_EQ(integer("SELECT count(*) FROM wb_goods_labeling"), 10);

  const std::vector deductions{deduction_row(1), deduction_row(2)};
  ASSERT_EQ(upsert(deductions), 2u);
  auto again = deductions;
  // Neither field takes part in the match, so the changed rows are still repeats. Skipping also
  // leaves the stored stamp and the missing reference as the first write made them.
  for (auto& row : again) {
    row.synced_at = "2024-06-09T08:00:00+00:00";
    row.raw_ref_sha = "cc";
  }
  EXPECT_EQ(upsert(again), 0u);
  EXPECT_EQ(rows("SELECT DISTINCT synced_at, raw_ref_sha FROM wb_deductions"),
            std::vector<std::string>{std::string(compliance_synced_at) + "|NULL"});
}

TEST_F(ComplianceUpserts, NullsInTheUniqueRuleStillMatch) {
  auto deduction = deduction_row(1);
  // In SQL a NULL does not equal a NULL, and an ordinary unique index in SQLite would admit a
  // second copy of this row. The insert has to match missing ids explicitly to return 0 for the
  // repeat.
  deduction.old_shk_id.reset();
  deduction.new_shk_id.reset();
  EXPECT_EQ(upsert(std::vector{deduction}), 1u);
  EXPECT_EQ(upsert(std::vector{deduction}), 0u);
  EXPECT_EQ(integer("SELECT count(*) FROM wb_deductions"), 1);

  auto fine = labeling_row(1);
  fine.shk_id.reset();
  fine.income_id.reset();
  // Both copies are in one batch, so the second has to be checked against the row written just
  // before it.
  EXPECT_EQ(upsert(std::vector{fine, fine}), 1u);
  EXPECT_EQ(integer("SELECT count(*) FROM wb_goods_labeling"), 1);

  // Every other column of the rule still tells rows apart.
  auto other_day = deduction;
  other_day.dt_bonus = "2024-05-11";
  auto with_old_item = deduction;
  with_old_item.old_shk_id = 5;
  // Each differs from the stored row in one column, the day or the old id, and that is enough for
  // both to be stored.
  EXPECT_EQ(upsert(std::vector{other_day, with_old_item}), 2u);
}

TEST_F(ComplianceUpserts, AFailingRowKeepsTheRowsBeforeItCommitted) {
  ASSERT_EQ(upsert(std::vector{deduction_row(1)}), 1u);
  run("CREATE TRIGGER refuse_third BEFORE INSERT ON wb_deductions WHEN NEW.nm_id = 3 "
      "BEGIN SELECT RAISE(ABORT, 'third row refused'); END;");
  // Row 1 is already stored and is skipped, row 2 is written, row 3 is refused and row 4 is not
  // reached, which leaves 1 and 2.
  auto failed = upsert_rows(std::vector{deduction_row(1), deduction_row(2), deduction_row(3), deduction_row(4)});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "third row refused");

  // Another connection sees what was written: nothing of the batch is left uncommitted.
  auto other = db::test::open_or_fail(path());
  ASSERT_TRUE(other);
  EXPECT_EQ(db::test::rows(*other, "SELECT nm_id FROM wb_deductions ORDER BY nm_id"),
            (std::vector<std::string>{"1", "2"}));
}

TEST_F(ComplianceUpserts, AntifraudRowsOfTwoSellersAreBothStored) {
  // Unlike the tables keyed by dim_id, here the seller is part of the match, so equal rows of two
  // sellers stand side by side while a repeat for one seller adds nothing.
  auto second_seller = antifraud_row(12);
  second_seller.seller_id = 2;
  EXPECT_EQ(upsert(std::vector{antifraud_row(12), second_seller}), 2u);
  EXPECT_EQ(upsert(std::vector{antifraud_row(12)}), 0u);
  EXPECT_EQ(rows("SELECT nm_id, seller_id FROM wb_antifraud_orders ORDER BY seller_id"),
            (std::vector<std::string>{"12|1", "12|2"}));
}

TEST_F(ComplianceUpserts, TheConnectionFormRunsInsideTheCallersTransaction) {
  // Passes the connection itself instead of db(), which lets several upserts share one
  // transaction. SQLite refuses a BEGIN inside an open transaction, so this form must not start
  // its own.
  auto written = db().with_connection([](sqlite::Connection& connection) -> UpsertCount {
    if (auto begun = connection.execute_batch("BEGIN"); !begun) return std::unexpected(begun.error());
    auto penalties = upsert_wb_penalties(connection, std::vector{penalty_row(1), penalty_row(2)});
    auto fines = upsert_wb_goods_labeling(connection, std::vector{labeling_row(1)});
    // Rolls back before the two results are looked at, so that a failed upsert does not leave the
    // transaction open on the shared connection.
    if (auto rolled_back = connection.execute_batch("ROLLBACK"); !rolled_back) {
      return std::unexpected(rolled_back.error());
    }
    if (!penalties) return penalties;
    if (!fines) return fines;
    return *penalties + *fines;
  });
  ASSERT_TRUE(written) << written.error().message;
  EXPECT_EQ(*written, 3u);
  // The upserts counted 2 + 1 rows, yet none remain: a commit inside either of them would have
  // left rows behind.
  EXPECT_EQ(integer("SELECT (SELECT count(*) FROM wb_penalties) + (SELECT count(*) FROM wb_goods_labeling)"), 0);
}

}  // namespace
}  // namespace quillon::compliance::test
