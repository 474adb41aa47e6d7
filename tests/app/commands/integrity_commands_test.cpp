// The integrity check through the dispatcher: a sound vault answers ok; kept sums that differ from
// their rows answer one error in Russian and are no longer read until they are built again;
// each check is told to the pages as it begins; a database in memory is checked alike.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/analytics/store/normalized_metrics.h"
#include "app/commands/integrity_commands.h"
#include "app/db/open.h"
#include "tests/app/commands/command_test_support.h"

namespace quillon::app::test {
namespace {

// Stores one metric row of 1000 through insert_normalized_metric, which also fills the kept day
// and month sums, then runs the integrity check on it untouched or after the row was changed
// behind the sums' back. The count of metric_sums_state tells whether the kept sums are still in
// use: 1 after a sound check, 0 after a mismatch. The last test does the same without the harness,
// calling check_vault_integrity on a state it builds itself.
class IntegrityCommandsTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    const std::vector<market::NormalizedMetricRow> rows{
        {"2024-03-30", 7, "Товар", "выкупы_руб", 1000, "руб", "fin_report"}};
    ASSERT_TRUE(analytics::insert_normalized_metric(db(), rows));
  }
};

TEST_F(IntegrityCommandsTest, SoundSumsAnswerOk) {
  const std::string report = ok("vault_integrity_check");
  EXPECT_TRUE(report.starts_with(R"({"kind":"full","ok":true,"errors":[],)")) << report;
  EXPECT_EQ(integer("SELECT count(*) FROM metric_sums_state"), 1);
}

TEST_F(IntegrityCommandsTest, SumsThatDifferFromTheirRowsAreOneErrorAndAreNoLongerRead) {
  // Plain SQL bypasses the insert function, so the sums still say 1000 while the row says 10.
  run("UPDATE normalized_metrics SET value = 10");
  const std::string report = ok("vault_integrity_check");
  // One row touches two cells, its day and its month. With a single row the first two figures
  // equal the value and the third is its square: 1000 gives 1000000, 10 gives 100.
  EXPECT_TRUE(report.starts_with(R"({"kind":"full","ok":false,"errors":["суммы дашбордов расходятся со строками )"
                                 R"(метрик (ячеек: 2; metric_day_sums 2024-03-30 выкупы_руб: хранится 1000 1000 )"
                                 R"(1000000 (строк: 1), по строкам 10 10 100 (строк: 1); metric_month_sums 2024-03 )"
                                 R"(выкупы_руб 7: )"))
      << report;
  EXPECT_TRUE(report.find(R"(пока они пересчитываются в фоне, дашборды считают по строкам"],)") != std::string::npos)
      << report;
  EXPECT_EQ(integer("SELECT count(*) FROM metric_sums_state"), 0);
}

TEST_F(IntegrityCommandsTest, EachCheckIsToldAsItBegins) {
  ok("vault_integrity_check");
  // The whole list is compared, so the file stage must come before the sums and nothing else may
  // be sent.
  EXPECT_EQ(events(), (std::vector<std::string>{R"(integrity_check_progress {"stage":"file"})",
                                                R"(integrity_check_progress {"stage":"sums"})"}));
}

TEST(IntegrityOfADatabaseInMemory, SumsThatDifferAreNamedAndForgottenAlike) {
  auto state = testing::InvokeHarness::start_state();
  auto opened = db::open_in_memory_database();
  ASSERT_TRUE(opened) << opened.error().message;
  // release() gives up the opened result's ownership, leaving the shared pointer as the sole
  // owner.
  state->db = std::shared_ptr<db::Database>(opened->release());
  const std::vector<market::NormalizedMetricRow> rows{{"2024-03-30", 7, "Товар", "выкупы_руб", 1000, "руб", "fin_report"}};
  ASSERT_TRUE(analytics::insert_normalized_metric(*state->db, rows));
  ASSERT_TRUE(state->db->with_connection(
      [](sqlite::Connection& connection) { return connection.execute_batch("UPDATE normalized_metrics SET value = 10"); }));
  auto report = check_vault_integrity(*state);
  // Differing sums are a finding, not a failure: the call succeeds and the report carries ok =
  // false.
  ASSERT_TRUE(report) << report.error();
  EXPECT_FALSE(report->ok);
  ASSERT_EQ(report->errors.size(), 1u);
  EXPECT_TRUE(report->errors[0].starts_with("суммы дашбордов расходятся со строками метрик (ячеек: 2;")) << report->errors[0];
  EXPECT_EQ(db::test::integer(*state->db, "SELECT count(*) FROM metric_sums_state"), 0);
}

}  // namespace
}  // namespace quillon::app::test
