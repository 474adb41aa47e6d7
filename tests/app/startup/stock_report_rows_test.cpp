// A vault that earlier versions wrote holds the stock report's rows under the funnel's period
// "selected": its start moves them to the stock report's own period once, in one transaction, and
// the funnel's rows stay as they are.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/analytics/store/analytics_values.h"
#include "tests/app/db/db_test_support.h"
#include "tests/app/startup/start_vault_fixture.h"
#include "vault/migrations/schema_version.h"

namespace quillon::app {
namespace {

namespace fs = std::filesystem;
using Rows = std::vector<analytics::AnalyticsRow>;

// Tests of a start that relabels rows in the analytics table, run against real database files.
// Handmade rows go through write_vault into a file that replace_database puts in place, then
// start() works on it, and the tests compare the table, the latest-value listing, the recorded
// step and the captured log lines. Each test starts twice, with the first VaultStartup confined to
// a block so that it is gone before the second. The second start shows whether finished work is
// skipped or failed work taken up again.
analytics::AnalyticsRow value_row(std::int64_t nm_id, std::string fetched, std::string period, std::string metric,
                                  double value) {
  analytics::AnalyticsRow row;
  // `date` is the fetch day and `business_date` the day the value counts for. The latter is the
  // same in every row, so rows of one product, period and metric compete by fetch day alone.
  row.date = std::move(fetched);
  row.business_date = "2024-03-01";
  row.nm_id = nm_id;
  row.period = std::move(period);
  row.metric = std::move(metric);
  row.value = value;
  return row;
}

// The business day 2024-03-01 of three products, each with the funnel's own rows fetched on the day.
// Product 5: the stock report's rows as an older version stored them, two days later. Product 6: a
// fetch day stored in both forms (StocksMp and OrderCount), BuyoutCount in the older form alone.
// Product 7: a later funnel fetch, which has no StocksMp beside it.
const Rows funnel_rows = {value_row(5, "2024-03-01", "selected", "OrderCount", 19),
                          value_row(5, "2024-03-01", "selected", "CartCount", 34),
                          value_row(5, "2024-03-01", "past", "OrderCount", 7),
                          value_row(6, "2024-03-01", "selected", "OrderCount", 19),
                          value_row(7, "2024-03-01", "selected", "OrderCount", 19)};
// Where both forms exist their values differ by one (50 and 51, 100 and 101), so an expected value
// shows which of the two rows survived.
const Rows older_rows = {value_row(5, "2024-03-03", "selected", "StocksMp", 50),
                         value_row(5, "2024-03-03", "selected", "OrderCount", 100),
                         value_row(5, "2024-03-03", "selected", "BuyoutCount", 150),
                         value_row(6, "2024-03-03", "selected", "StocksMp", 50),
                         value_row(6, "2024-03-03", "selected", "OrderCount", 100),
                         value_row(6, "2024-03-03", "selected", "BuyoutCount", 150),
                         value_row(6, "2024-03-03", "stocks", "StocksMp", 51),
                         value_row(6, "2024-03-03", "stocks", "OrderCount", 101),
                         value_row(7, "2024-03-03", "selected", "OrderCount", 21)};

// Returns void because the ASSERT macros need it; a failed one leaves only this helper, not the
// test that called it.
void write_vault(const fs::path& file, const Rows& rows, std::string_view extra_sql = "") {
  // `extra_sql` is passed before the rows are stored, so a trigger given there must let plain
  // inserts through.
  testing::write_database_at(file, vault::CURRENT_SCHEMA_VERSION, extra_sql);
  auto database = db::test::open_or_fail(file);
  ASSERT_TRUE(database);
  ASSERT_TRUE(analytics::upsert_analytics_value(*database, rows).has_value());
}

constexpr std::string_view analytics_sql =
    "SELECT nm_id, date, period, metric, value FROM analytics ORDER BY nm_id, date, period, metric";

// Every stored row of `analytics`, ids included, and the vault's mark.
std::vector<std::string> stored_rows(db::Database& database) {
  // Ids are part of the comparison, so a row deleted and inserted again with the same values would
  // still show as a change.
  std::vector<std::string> stored = db::test::rows(database, "SELECT * FROM analytics ORDER BY id");
  // The mark comes last, and adds nothing while it is unset; tests can therefore append it to an
  // earlier result.
  for (std::string& mark : db::test::rows(database, "SELECT key, value FROM _meta WHERE key = "
                                                    "'stock_report_rows_relabelled'")) {
    stored.push_back(mark);
  }
  return stored;
}

// Opens the file for this one reading and closes it on return, for use before a start has the
// database.
std::vector<std::string> stored_rows(const fs::path& file) {
  auto database = db::test::open_or_fail(file);
  return database ? stored_rows(*database) : std::vector<std::string>{};
}

// "nm_id|period|metric|value|fetch day" of every row listed for 2024-03-01.
std::vector<std::string> listed_day(db::Database& database) {
  auto listed = analytics::list_latest_analytics(database, "2024-03-01", "2024-03-01");
  EXPECT_TRUE(listed.has_value());
  std::vector<std::string> lines;
  for (const analytics::AnalyticsRow& row : listed.value_or(Rows{})) {
    // The cast gives "150" where to_string of a double gives "150.000000"; the test values are
    // whole, so nothing is lost.
    lines.push_back(std::to_string(row.nm_id) + "|" + row.period + "|" + row.metric + "|" +
                    std::to_string(static_cast<int>(row.value)) + "|" + row.date);
  }
  return lines;
}

// Empty when the start recorded no such step, which is how the tests see that there was nothing to
// do.
std::optional<std::string> relabel_step(const VaultStartup& startup) {
  return testing::recorded_step(startup, "stock_report_rows_relabel");
}

// Product 6's older StocksMp and OrderCount are the 2 removed; product 5's three rows and product
// 6's BuyoutCount are the 4 relabelled. The funnel rows add to neither count, so the text holds
// with or without them.
constexpr std::string_view relabelled_step =
    R"({"step":"stock_report_rows_relabel","duration_ms":0,"result":"ok","duplicates_removed":2,"relabelled":4})";

class StockReportRowsAtStart : public testing::StartVaultFixture {
 protected:
  void SetUp() override { start_once(); }
};

TEST_F(StockReportRowsAtStart, MoveToTheirOwnPeriodOnceWithTheNewerFormWinningAndTheFunnelsRowsUntouched) {
  Rows all = funnel_rows;
  all.insert(all.end(), older_rows.begin(), older_rows.end());
  replace_database([&](const fs::path& file) { write_vault(file, all); });

  std::vector<std::string> after_first_start;
  {
    const VaultStartup startup = start();
    // Stops the test before `startup.db` is dereferenced if the start ended in recovery.
    ASSERT_FALSE(startup.recovery.has_value());
    db::Database& database = *startup.db;
    // Of 5 funnel and 9 older rows, 12 remain after the 2 removals. Product 7's later OrderCount
    // keeps "selected", since no StocksMp of the same product and fetch day marks it as the stock
    // report's.
    EXPECT_EQ(db::test::rows(database, analytics_sql),
              (std::vector<std::string>{
                  "5|2024-03-01|past|OrderCount|7", "5|2024-03-01|selected|CartCount|34",
                  "5|2024-03-01|selected|OrderCount|19", "5|2024-03-03|stocks|BuyoutCount|150",
                  "5|2024-03-03|stocks|OrderCount|100", "5|2024-03-03|stocks|StocksMp|50",
                  "6|2024-03-01|selected|OrderCount|19", "6|2024-03-03|stocks|BuyoutCount|150",
                  "6|2024-03-03|stocks|OrderCount|101", "6|2024-03-03|stocks|StocksMp|51",
                  "7|2024-03-01|selected|OrderCount|19", "7|2024-03-03|selected|OrderCount|21"}));
    // The funnel's latest counts are its own again, the stock report's read under their period.
    EXPECT_EQ(listed_day(database),
              (std::vector<std::string>{
                  "5|past|OrderCount|7|2024-03-01", "5|selected|CartCount|34|2024-03-01",
                  "5|selected|OrderCount|19|2024-03-01", "5|stocks|BuyoutCount|150|2024-03-03",
                  "5|stocks|OrderCount|100|2024-03-03", "5|stocks|StocksMp|50|2024-03-03",
                  "6|selected|OrderCount|19|2024-03-01", "6|stocks|BuyoutCount|150|2024-03-03",
                  "6|stocks|OrderCount|101|2024-03-03", "6|stocks|StocksMp|51|2024-03-03",
                  "7|selected|OrderCount|21|2024-03-03"}));
    EXPECT_EQ(relabel_step(startup), relabelled_step);
    EXPECT_NE(std::ranges::find(outputs_, "[Vault] Moved 4 stock report rows from the funnel's period \"selected\" "
                                          "to their own; removed 2 older rows of days stored in both forms"),
              outputs_.end());
    EXPECT_TRUE(errors_.empty());
    after_first_start = stored_rows(database);
  }

  const VaultStartup again = start();
  EXPECT_EQ(relabel_step(again), std::nullopt);
  // Equal ids, values and mark: the second start wrote nothing to these rows.
  EXPECT_EQ(stored_rows(*again.db), after_first_start);
}

TEST_F(StockReportRowsAtStart, AVaultWithoutThemIsLeftAsItWasAndMarkedDone) {
  std::vector<std::string> before;
  replace_database([&](const fs::path& file) {
    write_vault(file, funnel_rows);
    before = stored_rows(file);
  });
  {
    const VaultStartup startup = start();
    EXPECT_EQ(relabel_step(startup), std::nullopt);
    // The mark is the only difference allowed, and it is set even though no step was recorded.
    std::vector<std::string> expected = before;
    expected.push_back("stock_report_rows_relabelled|true");
    EXPECT_EQ(stored_rows(*startup.db), expected);
  }
  const VaultStartup again = start();
  EXPECT_EQ(relabel_step(again), std::nullopt);
}

TEST_F(StockReportRowsAtStart, AFailedRelabelLeavesTheVaultAsItWasAndTheNextStartTriesAgain) {
  // The removal of the rows stored twice comes first and goes back with the refused move.
  std::vector<std::string> before;
  replace_database([&](const fs::path& file) {
    // The trigger refuses updates only, so storing the rows and deleting duplicates still work and
    // the failure falls on the relabelling. RAISE(ABORT) undoes just its own statement; the
    // earlier deletion returns only if the whole transaction is rolled back.
    write_vault(file, older_rows,
                "CREATE TRIGGER refuse_move BEFORE UPDATE ON analytics BEGIN SELECT RAISE(ABORT, 'move refused'); "
                "END;");
    before = stored_rows(file);
  });
  {
    const VaultStartup startup = start();
    // A failed relabel does not keep the vault from opening.
    ASSERT_FALSE(startup.recovery.has_value());
    EXPECT_EQ(relabel_step(startup),
              R"({"step":"stock_report_rows_relabel","duration_ms":0,"result":"failed","message":"move refused"})");
    EXPECT_EQ(errors_, std::vector<std::string>{"[Vault] Moving the stock report's rows to their own period failed, "
                                                "tried again at the next start: move refused"});
    // `before` was read without a mark, so equality also proves that the failed attempt left none,
    // which lets the next start try again.
    EXPECT_EQ(stored_rows(*startup.db), before);
    // Dropped through the open database, so that the next start meets the same rows without the
    // obstacle.
    ASSERT_TRUE(startup.db->with_connection(
        [](sqlite::Connection& held) { return held.execute_batch("DROP TRIGGER refuse_move"); }));
  }
  const VaultStartup again = start();
  EXPECT_EQ(relabel_step(again), relabelled_step);
  // Seven older rows were under "selected"; 2 removed and 4 moved leave product 7's OrderCount of
  // 21.
  EXPECT_EQ(db::test::integer(*again.db, "SELECT COUNT(*) FROM analytics WHERE period = 'selected'"), 1);
}

}  // namespace
}  // namespace quillon::app
