// A period's compliance rows: text bounds where a day bound covers the whole day, the overlap rule
// of anti-fraud weeks, the order, the seller filter and the strict reading of stored columns.

#include "app/compliance/store/lists.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/compliance/row_mapper.h"
#include "app/compliance/store/upserts.h"
#include "tests/app/compliance/store/compliance_rows.h"
#include "tests/app/db/store_test_support.h"

namespace quillon::compliance::test {
namespace {

// Each test writes rows through the upserts and reads them back through the list functions. The
// helpers cut a listing down to short strings in list order, so that one comparison checks which
// rows came back and in what order.
class ComplianceLists : public db::test::StoreTest {
 protected:
  // The listed penalties' `dt_bonus`, in list order.
  std::vector<std::string> penalty_days(std::string_view from, std::string_view to, std::int64_t seller_id = 1) {
    auto listed = list_wb_penalties(db(), from, to, seller_id);
    // The text after the check is built only when the check fails, so error() is not read on a
    // listing that succeeded.
    EXPECT_TRUE(listed) << listed.error().message;
    std::vector<std::string> days;
    // A failed listing falls back to an empty vector, so the helper still returns and the caller's
    // comparison runs as well. The loop keeps the vector returned by value_or alive until it ends.
    for (const auto& row : listed.value_or(std::vector<WbPenaltyRow>{})) days.push_back(row.dt_bonus);
    return days;
  }
  // The listed anti-fraud rows as "nm_id date_from..date_to".
  std::vector<std::string> weeks(std::string_view from, std::string_view to) {
    auto listed = list_wb_antifraud_orders(db(), from, to, 1);
    EXPECT_TRUE(listed) << listed.error().message;
    std::vector<std::string> weeks;
    for (const auto& row : listed.value_or(std::vector<WbAntifraudOrderRow>{})) {
      weeks.push_back(std::to_string(row.nm_id) + " " + row.date_from + ".." + row.date_to);
    }
    return weeks;
  }
  // Returns void because ASSERT_TRUE needs it. A failure there leaves this helper only, and the
  // calling test goes on.
  void store_penalties(std::initializer_list<const char*> days) {
    std::vector<WbPenaltyRow> rows;
    // The size is read before the push, so the days get dim_id 1, 2, 3 and so on. The keys must
    // differ, because the table is keyed by dim_id and a repeated key would replace the earlier
    // row.
    for (const char* day : days) rows.push_back(penalty_row(static_cast<std::int64_t>(rows.size()) + 1, day));
    ASSERT_TRUE(upsert_wb_penalties(db(), rows));
  }
};

using Days = std::vector<std::string>;

TEST_F(ComplianceLists, ADayBoundCoversTheWholeDayALongerBoundComparesWholeTexts) {
  // The days are given out of order, so the newest-first lists below cannot come from insertion
  // order. The April and June rows sit just outside the month and must stay out of every case.
  store_penalties({"2024-05-30", "2024-05-31T10:00:00", "2024-05-01T00:00:00", "2024-04-30T23:59:59", "2024-06-01"});
  // As plain text "2024-05-31T10:00:00" sorts after "2024-05-31", so a day given as the upper
  // bound has to reach past its own text to keep that row. A bound with a time gets no such reach:
  // up to T09:59:59 the 10:00 row drops out, and from T00:00:01 the midnight row does. A period
  // whose end precedes its start lists nothing and is not an error.
  const struct {
    const char* from;
    const char* to;
    Days listed;
  } cases[] = {
      {"2024-05-01", "2024-05-31", {"2024-05-31T10:00:00", "2024-05-30", "2024-05-01T00:00:00"}},
      {"2024-05-01", "2024-05-31T09:59:59", {"2024-05-30", "2024-05-01T00:00:00"}},
      {"2024-05-01", "2024-05-31T23:59:59", {"2024-05-31T10:00:00", "2024-05-30", "2024-05-01T00:00:00"}},
      {"2024-05-01T00:00:01", "2024-05-30", {"2024-05-30"}},
      {"2024-05-31", "2024-05-31", {"2024-05-31T10:00:00"}},
      {"2024-05-10", "2024-05-01", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(penalty_days(c.from, c.to), c.listed) << c.from << ".." << c.to;
  }
  // The stored rows all belong to seller 1, so the same period is empty for seller 2.
  EXPECT_EQ(penalty_days("2024-05-01", "2024-05-31", 2), Days{});
}

// The marketplace's spellings of one instant on the 14th, and an instant of the 15th written with
// its offset (the 14th in UTC): through the mapping, each lands on the day it is written with.
constexpr const char* spelled_stamps[] = {"2024-05-14t21:30:00z", "2024-05-14T21:30:00.123456789Z",
                                          "2024-05-14T21:30:00Z", "2024-05-15T00:30:00+03:00"};

TEST_F(ComplianceLists, AStampLandsOnTheDayItIsWrittenWithHoweverItIsSpelled) {
  std::vector<WbPenaltyRow> penalties;
  std::vector<WbDeductionRow> deductions;
  for (const char* stamp : spelled_stamps) {
    // Taken before either push, so the penalty and the deduction of one stamp share an id from 1
    // to 4.
    const auto id = static_cast<std::int64_t>(penalties.size()) + 1;
    market::WBMeasurementPenalty penalty{.dimId = id, .nmId = id, .dtBonus = stamp, .penaltyAmount = 10};
    // value() throws if the mapping refuses a stamp, so a spelling that cannot be mapped ends the
    // test here instead of shrinking the counts below.
    penalties.push_back(map_penalty_row(penalty, compliance_synced_at, std::nullopt, 1).value());
    const market::WBDeduction deduction{.dtBonus = stamp, .nmId = id, .bonusSumm = 1};
    deductions.push_back(map_deduction_row(deduction, compliance_synced_at, std::nullopt, 1).value());
  }
  ASSERT_TRUE(upsert_wb_penalties(db(), penalties));
  ASSERT_TRUE(upsert_wb_deductions(db(), deductions));
  // Each stamp brings a penalty of 10 and a deduction of 1, so a day's total is 11 times its rows:
  // three stamps on the 14th give 33 and the one on the 15th gives 11. The last stamp, 00:30 at
  // +03:00, is the same instant as 21:30 UTC on the 14th, yet it counts for the 15th only.
  const struct {
    const char* from;
    const char* to;
    std::size_t rows;
    double total;
  } cases[] = {
      {"2024-05-14", "2024-05-14", 3, 33},
      {"2024-05-14T00:00:00Z", "2024-05-14T23:59:59Z", 3, 33},
      {"2024-05-15", "2024-05-15", 1, 11},
      {"2024-05-15T00:00:00Z", "2024-05-15T23:59:59Z", 1, 11},
      {"2024-05-01", "2024-05-31", 4, 44},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + ".." + c.to);
    EXPECT_EQ(list_wb_penalties(db(), c.from, c.to, 1).value().size(), c.rows);
    EXPECT_EQ(list_wb_deductions(db(), c.from, c.to, 1).value().size(), c.rows);
    EXPECT_EQ(count_compliance_rows(db(), ComplianceList::deductions, c.from, c.to, 1).value().rows, c.rows);
    // Whole numbers this small are exact in a double, so plain equality holds.
    EXPECT_EQ(compliance_total(db(), c.from, c.to, 1).value(), c.total);
  }
}

TEST_F(ComplianceLists, EachTableFiltersByItsOwnDate) {
  ASSERT_TRUE(upsert_wb_warehouse_measurements(db(), std::vector{measurement_row(1, "2024-05-31T10:00:00")}));
  ASSERT_TRUE(upsert_wb_deductions(db(), std::vector{deduction_row(1, "2024-05-31T10:00:00")}));
  ASSERT_TRUE(upsert_wb_goods_labeling(db(), std::vector{labeling_row(1, "2024-05-31")}));
  // A second seller's row in the same period: without the seller filter the labeling list would
  // hold two rows.
  auto other_seller = labeling_row(2, "2024-05-31");
  other_seller.seller_id = 2;
  ASSERT_TRUE(upsert_wb_goods_labeling(db(), std::vector{other_seller}));
  for (const char* to : {"2024-05-31", "2024-05-30"}) {
    // The three rows lie on the 31st, two of them at 10:00, so a period ending on the 30th loses
    // them all. The string_view makes this a comparison of text; two bare char pointers would
    // compare addresses.
    const std::size_t expected = std::string_view(to) == "2024-05-31" ? 1 : 0;
    EXPECT_EQ(list_wb_warehouse_measurements(db(), "2024-05-01", to, 1).value().size(), expected) << to;
    EXPECT_EQ(list_wb_deductions(db(), "2024-05-01", to, 1).value().size(), expected) << to;
    EXPECT_EQ(list_wb_goods_labeling(db(), "2024-05-01", to, 1).value().size(), expected) << to;
  }
}

TEST_F(ComplianceLists, AnAntifraudWeekIsListedForEveryPeriodItOverlaps) {
  // Inserted as 30, 10, 20 so that the ascending nm_id within a week has to come from the
  // listing's own order.
  ASSERT_TRUE(upsert_wb_antifraud_orders(
      db(), std::vector{antifraud_row(30), antifraud_row(10), antifraud_row(20), antifraud_row(5, "2024-05-13",
                                                                                                "2024-05-19")}));
  const Days week{"10 2024-05-06..2024-05-12", "20 2024-05-06..2024-05-12", "30 2024-05-06..2024-05-12"};
  EXPECT_EQ(weeks("2024-05-10", "2024-05-12"), week);
  // The period ends on the week's first day, and one shared day is enough to overlap.
  EXPECT_EQ(weeks("2024-05-01", "2024-05-06"), week);
  EXPECT_EQ(weeks("2024-05-20", "2024-05-31"), Days{});
  // The later week comes first, though its nm_id of 5 is the lowest, so the week is ordered before
  // nm_id.
  Days both{"5 2024-05-13..2024-05-19"};
  both.insert(both.end(), week.begin(), week.end());
  EXPECT_EQ(weeks("2024-05-10", "2024-05-20"), both);
  // The period begins the day after the first week's last day, the 12th, so that week is out.
  EXPECT_EQ(weeks("2024-05-13", "2024-05-20"), Days{"5 2024-05-13..2024-05-19"});
}

TEST_F(ComplianceLists, StoredColumnsAreReadStrictly) {
  // Plain SQL can store flags that the row type cannot hold, such as 7 or NULL. No seller is
  // given, and the rows are still listed for seller 1.
  run("INSERT INTO wb_penalties (dim_id, nm_id, dt_bonus, is_valid, penalty_amount, synced_at) VALUES "
      "(1, 1, '2024-05-01', 0, 500, 's'), (2, 1, '2024-05-02', 1, 1, 's'), (3, 1, '2024-05-03', 7, 1, 's'), "
      "(4, 1, '2024-05-04', NULL, 1, 's')");
  const auto listed = list_wb_penalties(db(), "2024-05-01", "2024-05-31", 1);
  ASSERT_TRUE(listed) << listed.error().message;
  std::vector<std::optional<bool>> flags;
  for (const auto& row : *listed) flags.push_back(row.is_valid);
  // Newest first, so the flags belong to dim_id 4, 3, 2 and 1: NULL reads as none, 7 and 1 as
  // true, 0 as false.
  EXPECT_EQ(flags, (std::vector<std::optional<bool>>{std::nullopt, true, true, false}));
  EXPECT_EQ(listed->back().penalty_amount, 500.0);

  // A width is any 64-bit integer (the marketplace bounds none); text there is no width.
  run("UPDATE wb_penalties SET width = 3000000000 WHERE dim_id = 2");
  // SQLite keeps text that is no number even in a numeric column, so the update succeeds and it is
  // the reader that meets the wrong type.
  run("UPDATE wb_penalties SET width = 'wide' WHERE dim_id = 3");
  const auto failed = list_wb_penalties(db(), "2024-05-01", "2024-05-31", 1);
  // One unreadable row fails the whole listing, and the error names the column; no shortened list
  // is returned.
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind, sqlite::ErrorKind::invalid_column_type);
  EXPECT_NE(failed.error().message.find("width"), std::string::npos) << failed.error().message;

  // Comes last because store calls after it are refused.
  poison_lock();
  const auto refused = list_wb_antifraud_orders(db(), "2024-05-01", "2024-05-31", 1);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "db mutex poisoned");
}

}  // namespace
}  // namespace quillon::compliance::test
