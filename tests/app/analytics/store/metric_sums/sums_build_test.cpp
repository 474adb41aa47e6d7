// Building the kept sums from the rows: month by month as a start does, for the months a deletion
// of days reaches, and the check that finds the days whose rows changed behind the sums' back.

#include "app/analytics/store/metric_sums/sums_build.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/analytics/store/metric_sums/sums_state.h"
#include "tests/app/analytics/analytics_store_support.h"
#include "tests/app/support/kept_metric_sums.h"

namespace quillon::analytics::test {
namespace {

using app::test::expect_kept_sums_match;

class SumsBuildTest : public AnalyticsStoreTest {
 protected:
  // Rows written past the sums, over three months, with the weighted means' metrics.
  SumsBuildTest() {
    // The rows run from 2024-02-20 to 2024-04-30, and each day lacks one of the five products,
    // which leaves 4 * 4 = 16 rows a day. Values lie between -2.5 and 7.5 and are not 0, so some
    // weights are negative and give no weighted part. The state row is deleted first because these
    // rows bypass the code that keeps the sums.
    run("DELETE FROM metric_sums_state;"
        "WITH RECURSIVE d(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM d WHERE i < 70), "
        "p(id) AS (SELECT 0 UNION ALL SELECT id + 1 FROM p WHERE id < 4), "
        "k(metric) AS (VALUES ('выкупы_руб'), ('заказы_руб'), ('drr_к_заказам_pct'), ('хранение_руб')) "
        "INSERT INTO normalized_metrics (date, product_id, metric, value) "
        "SELECT date('2024-02-20', '+' || d.i || ' days'), p.id, k.metric, ((d.i * 7 + p.id * 3) % 11) - 2.5 "
        "FROM d, p, k WHERE (d.i + p.id) % 5 <> 0");
  }

  template <class Work>
  void on_connection(Work&& work) {
    ok(db().with_connection([&](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
      return work(connection);
    }));
  }

  void build_all() {
    on_connection([](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
      auto months = months_with_rows(connection);
      if (!months) return std::unexpected(months.error());
      // The exact list also limits when build_all may be called: rows in a fourth month would fail
      // it.
      EXPECT_EQ(*months, (std::vector<std::string>{"2024-02", "2024-03", "2024-04"}));
      for (const std::string& month : *months) {
        if (auto built = rebuild_sums_of_months(connection, month, month); !built) return built;
      }
      // Marking comes after the last month; an error in the loop returns earlier and leaves the
      // state unmarked by this run.
      return mark_sums_kept(connection);
    });
  }
};

TEST_F(SumsBuildTest, MonthsBuiltOneByOneSumTheirRows) {
  build_all();
  expect_kept_sums_match(db());
  // Built again, nothing is counted twice.
  build_all();
  expect_kept_sums_match(db());
}

TEST_F(SumsBuildTest, ABuildFromTheStartOrAfterAMonthRemovesTheCellsItWillWrite) {
  build_all();
  on_connection([](sqlite::Connection& connection) { return remove_sums_after(connection, "2024-03"); });
  EXPECT_EQ(integer("SELECT count(*) FROM metric_month_sums WHERE month > '2024-03'"), 0);
  // Dates compare as text, and "2024-04-01" sorts after its prefix "2024-04", so this bound takes
  // in all of April and nothing of March.
  EXPECT_EQ(integer("SELECT count(*) FROM metric_day_sums WHERE date >= '2024-04'"), 0);
  // The cells up to the given month have to survive, or a resumed build would lack the months it
  // skips.
  EXPECT_GT(integer("SELECT count(*) FROM metric_day_sums WHERE date < '2024-04'"), 0);
  on_connection([](sqlite::Connection& connection) { return remove_sums_after(connection, ""); });
  for (const char* table : {"metric_day_sums", "metric_month_sums", "weighted_day_sums", "weighted_month_sums"}) {
    EXPECT_EQ(integer(fmt::format("SELECT count(*) FROM {}", table)), 0) << table;
  }
}

TEST_F(SumsBuildTest, TheMonthsADeletionOfDaysReachesAreBuiltAgain) {
  build_all();
  // The spans cross a month's end, stay within one day, and run past the last row into months that
  // hold none. Deletions add up from case to case.
  for (const auto& [from, to] : {std::pair{"2024-02-25", "2024-03-03"}, {"2024-03-10", "2024-03-10"},
                                 {"2024-04-20", "2024-06-01"}}) {
    on_connection([&](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
      auto deleted = connection.execute("DELETE FROM normalized_metrics WHERE date >= ?1 AND date <= ?2", {from, to});
      if (!deleted) return std::unexpected(deleted.error());
      // The rebuild reads the rows that are left, so it follows the deletion. It has to cover
      // whole months: deleting only 2024-03-10 still changes the month cells that the rest of
      // March adds to.
      return rebuild_sums_of_span(connection, from, to);
    });
    expect_kept_sums_match(db());
  }
}

TEST_F(SumsBuildTest, TheCheckFindsADayWhoseRowsCameWentOrChangedPastTheSums) {
  build_all();
  const struct {
    std::string_view what;
    std::string_view change;  // past the sums
    // The only day expected to differ once `change` has run.
    std::string_view day;
  } cases[] = {
      {"a row came", "INSERT INTO normalized_metrics (date, product_id, metric, value) VALUES ('2024-03-05', 99, "
                     "'выкупы_руб', 1)", "2024-03-05"},
      {"a row went", "DELETE FROM normalized_metrics WHERE date = '2024-02-21' AND product_id = 0", "2024-02-21"},
      {"the day went", "DELETE FROM normalized_metrics WHERE date = '2024-04-29'", "2024-04-29"},
      {"a value changed, the count not", "UPDATE normalized_metrics SET value = value + 0.5 WHERE date = '2024-03-12' "
                                         "AND product_id = 2 AND metric = 'хранение_руб'", "2024-03-12"},
      {"a row moved to another metric", "UPDATE normalized_metrics SET metric = 'реклама_руб' WHERE date = '2024-04-02' "
                                        "AND product_id = 1 AND metric = 'хранение_руб'", "2024-04-02"},
      // Last: the sums are not built again after it.
      {"a day past the last", "INSERT INTO normalized_metrics (date, product_id, metric, value) VALUES ('2024-07-01', "
                              "1, 'выкупы_руб', 1)", "2024-07-01"},
  };
  // Gathers the days that differ, in order, over the months known to the kept cells or to the
  // rows. Either list alone could miss a month: July has a row but no cell, and a month whose rows
  // all went would have only cells.
  const auto differing = [&] {
    std::vector<std::string> found;
    on_connection([&](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
      auto months = months_with_kept_days(connection);
      if (!months) return std::unexpected(months.error());
      auto of_rows = months_with_rows(connection);
      if (!of_rows) return std::unexpected(of_rows.error());
      months->insert(months->end(), of_rows->begin(), of_rows->end());
      // unique() drops only neighbouring repeats, so the joined list must be sorted first.
      std::ranges::sort(*months);
      const auto repeated = std::ranges::unique(*months);
      months->erase(repeated.begin(), repeated.end());
      for (const std::string& month : *months) {
        // Days have to come from both sides here too, since 2024-04-29 keeps its cells after
        // losing its rows.
        auto days = days_of_month(connection, month);
        if (!days) return std::unexpected(days.error());
        for (const std::string& day : *days) {
          auto differs = day_differs(connection, day);
          if (!differs) return std::unexpected(differs.error());
          if (*differs) found.push_back(day);
        }
      }
      return {};
    });
    return found;
  };
  // Shows that a fresh build has no differing day, so whatever is found below comes from the
  // change.
  EXPECT_TRUE(differing().empty());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    run(std::string(c.change));
    EXPECT_EQ(differing(), std::vector<std::string>{std::string(c.day)});
    // Rebuilding lets the next case start from matching sums. The last one is skipped because its
    // row in July would break the three months that build_all expects.
    if (&c != &std::end(cases)[-1]) build_all();
  }
}

}  // namespace
}  // namespace quillon::analytics::test
