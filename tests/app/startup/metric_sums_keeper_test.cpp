// The kept metric sums made whole in the background, after the row counts an open left owed: the
// start only asks for the work, the status answers meanwhile without it, and shows the work's
// failure; an integrity check that finds the sums differing and a restore ask for it again.

#include "app/startup/metric_sums_keeper.h"

#include <gtest/gtest.h>

#include "app/analytics/store/metric_sums/sums_state.h"
#include "tests/app/db/store_test_support.h"
#include "tests/app/support/invoke_harness.h"
#include "tests/app/support/kept_metric_sums.h"

namespace quillon::app {
namespace {

using testing::InvokeHarness;
using testing::TaskRunner;

// The harness is a member, so it is built before the constructor body writes the rows, and after
// the base class that provides the database. Its manual runner holds background tasks until
// run_held_tasks, which lets a test look at the state between the request and the work.
class MetricSumsKeeper : public db::test::StoreTest {
 protected:
  MetricSumsKeeper() {
    // Two months of rows written past the sums.
    run("DELETE FROM metric_sums_state;"
        "WITH RECURSIVE d(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM d WHERE i < 40) "
        "INSERT INTO normalized_metrics (date, product_id, metric, value) "
        "SELECT date('2024-03-10', '+' || d.i || ' days'), d.i % 3, 'выкупы_руб', d.i + 0.5 FROM d");
  }

  std::shared_ptr<AppState> state_with_db() {
    auto state = InvokeHarness::start_state();
    state->db = shared_db();
    return state;
  }

  bool kept() {
    auto state = db().with_connection(analytics::read_sums_state);
    EXPECT_TRUE(state);
    return state && state->kept == analytics::SumsKept::yes;
  }

  // Returns the answer from the "metric_sums" key to its end, or an empty string when the key is
  // absent, which is how the status looks with nothing to report.
  std::string status() {
    const auto answer = harness_.invoke("get_status");
    EXPECT_TRUE(answer.ok) << answer.body;
    const auto at = answer.body.find(R"("metric_sums")");
    return at == std::string::npos ? std::string() : answer.body.substr(at);
  }

  InvokeHarness harness_{state_with_db(), TaskRunner::manual};
};

TEST_F(MetricSumsKeeper, TheStartOnlyAsksAndTheStatusAnswersWhileTheWorkWaits) {
  start_metric_sums_keeper(harness_.state(), harness_.app());
  ASSERT_EQ(harness_.held_tasks(), 1u);
  // Waiting work is not reported, and asking for the status must not do the work either, as the
  // next check shows.
  EXPECT_EQ(status(), "");
  EXPECT_FALSE(kept());
  harness_.run_held_tasks();
  EXPECT_TRUE(kept());
  // The flag only says that the sums are kept; this compares them with the rows.
  app::test::expect_kept_sums_match(db());
  EXPECT_EQ(status(), "");
}

// As an open leaves the funnel's counts of a vault of an earlier version: made, and owed.
TEST_F(MetricSumsKeeper, TheRowCountsAnOpenLeftOwedAreCountedFirst) {
  // Business day 2024-03-01 was fetched twice, with 4 and then 6. The later fetch replaces the
  // earlier one, so the day sums to 6.0 and not 10, with one key; 2024-03-02 gives 5.0. The count
  // tables are emptied and the debt is noted in row_counts_owed.
  run("INSERT INTO analytics (date, business_date, nm_id, period, metric, value) VALUES "
      "('2024-03-01', '2024-03-01', 1, 'selected', 'OpenCount', 4), ('2024-03-02', '2024-03-01', 1, 'selected', 'OpenCount', 6), "
      "('2024-03-02', '2024-03-02', 2, 'selected', 'OpenCount', 5);"
      "DELETE FROM analytics_fetch_days; DELETE FROM analytics_day_keys; DELETE FROM analytics_day_sums;"
      "INSERT INTO row_counts_owed (counted, token) VALUES ('analytics', 7)");
  start_metric_sums_keeper(harness_.state(), harness_.app());
  harness_.run_held_tasks();
  // The debt is cleared once the counts are made, so they are not made again.
  EXPECT_EQ(db::test::integer(db(), "SELECT count(*) FROM row_counts_owed"), 0);
  EXPECT_EQ(db::test::text(db(), "SELECT group_concat(business_date || ' ' || keys || ' ' || total, ', ') "
                                 "FROM analytics_day_sums"),
            "2024-03-01 1 6.0, 2024-03-02 1 5.0");
  EXPECT_TRUE(kept());
  EXPECT_EQ(status(), "");
}

TEST_F(MetricSumsKeeper, AFailedWorkIsShownByTheStatusAndTriedAgainWhenAskedFor) {
  // Refuses the first day sum written, so the work fails with a known message that the status has
  // to pass on.
  run("CREATE TRIGGER refuse_day_sums BEFORE INSERT ON metric_day_sums BEGIN SELECT RAISE(ABORT, 'refused'); END");
  start_metric_sums_keeper(harness_.state(), harness_.app());
  harness_.run_held_tasks();
  EXPECT_FALSE(kept());
  // The last brace closes the whole answer, because status() cuts from the key to the end of the
  // body.
  EXPECT_EQ(status(), R"("metric_sums":{"state":"failed","done":0,"total":0,"error":"refused"}})");
  run("DROP TRIGGER refuse_day_sums");
  // Removing the cause alone starts nothing; the request puts a new task in the queue, and its
  // success clears the failure from the status.
  harness_.state().sums_keeping->request();
  harness_.run_held_tasks();
  EXPECT_TRUE(kept());
  EXPECT_EQ(status(), "");
}

TEST_F(MetricSumsKeeper, AnIntegrityCheckThatFindsThemDifferingHasThemBuiltAgain) {
  start_metric_sums_keeper(harness_.state(), harness_.app());
  harness_.run_held_tasks();
  // Changes the one row of that day, from 23.5 to 24.5, without touching the kept sums, so that
  // the two disagree.
  run("UPDATE normalized_metrics SET value = value + 1 WHERE date = '2024-04-02'");
  const auto report = harness_.invoke("vault_integrity_check");
  ASSERT_TRUE(report.ok) << report.body;
  EXPECT_NE(report.body.find("пока они пересчитываются в фоне, дашборды считают по строкам"), std::string::npos)
      << report.body;
  // The check itself withdraws the sums and queues exactly one rebuild, so sums known to differ
  // are not used while the task waits.
  EXPECT_FALSE(kept());
  ASSERT_EQ(harness_.held_tasks(), 1u);
  harness_.run_held_tasks();
  EXPECT_TRUE(kept());
  app::test::expect_kept_sums_match(db());
}

}  // namespace
}  // namespace quillon::app
