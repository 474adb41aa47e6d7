// The profit and loss written again in steps after cost prices changed: whatever the steps' size,
// the products reached come out as a rebuild writes them (their days only, the first day on in the
// threshold regime), every other row stays as it was, and a failing step keeps the steps before it.
// The connection's sync and checkpoint settings, which the steps relax, are as they were
// afterwards, and no step's commit copies the write-ahead log into the file: the run's own
// checkpoints, off the lock, do.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <chrono>
#include <expected>
#include <future>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "app/analytics/pnl/pnl_metrics.h"
#include "app/analytics/pnl/pnl_steps.h"
#include "core/console.h"
#include "tests/app/analytics/analytics_store_support.h"
#include "tests/app/db/db_test_support.h"
#include "vault/snapshots/snapshot_locks.h"

namespace quillon::analytics {
namespace {

// (day, product, metric, name, value) of a "fin_report" row, the value exactly as stored.
using PnlRow = std::tuple<std::string, std::int64_t, std::string, std::string, double>;

// Products 1 to 3 over four days of May, sales of several lines whose sums depend on the order they
// are added in, some lines of a day stored before earlier times of that day; storage of the day
// partly left to the account, advertising of a product that sold nothing that day, and a cost of
// 100 for each product since the 1st.
class PnlSteps : public test::AnalyticsStoreTest {
 protected:
  PnlSteps() {
    int line = 0;
    const auto add = [&](std::string_view day_time, std::int64_t nm_id, std::string_view doc, std::string_view oper,
                         double amount, double storage) {
      run(fmt::format("INSERT INTO financial_reports (rrd_id, rr_dt, nm_id, doc_type_name, supplier_oper_name, "
                      "quantity, retail_price_withdisc_rub, retail_amount, ppvz_for_pay, storage_fee, report_type) "
                      "VALUES ({}, '{}', {}, '{}', '{}', {}, {}, {}, {}, {}, 1)",
                      ++line, day_time, nm_id, doc, oper, doc == "Продажа" ? 1 : 0, amount, amount * 0.9,
                      amount * 0.7, storage));
    };
    for (const std::string day : {"2024-05-10", "2024-05-11", "2024-05-13", "2024-05-14"}) {
      for (std::int64_t nm_id = 1; nm_id <= 3; ++nm_id) {
        if (day == "2024-05-11" && nm_id == 2) continue;
        add(day + "T18:00:00", nm_id, "Продажа", "Продажа", 0.1 * static_cast<double>(nm_id), 0);
        add(day + "T09:00:00", nm_id, "Продажа", "Продажа", 0.2, 0);
        add(day, nm_id, "Продажа", "Продажа", 0.3, 0);
      }
      add(day + "T23:00:00", 0, "", "Хранение", 0, 10.7);
    }
    run("INSERT INTO normalized_metrics (date, product_id, metric, value, unit, source) VALUES "
        "('2024-05-13', 1, 'хранение_детализация_руб', 3, 'руб', 'api_storage'), "
        "('2024-05-13', 9, 'хранение_детализация_руб', 1, 'руб', 'api_storage')");
    run("INSERT INTO campaign_stats (date, advert_id, app_type, nm_id, sum) VALUES "
        "('2024-05-11', 5, 1, 2, 40.3), ('2024-05-11', 5, 1, 1, 7.1)");
    for (std::int64_t nm_id = 1; nm_id <= 3; ++nm_id) cost_price(nm_id, "2024-05-01", 100);
    run("PRAGMA synchronous = FULL");
  }

  void cost_price(std::int64_t nm_id, std::string_view date, double value) {
    run(fmt::format("INSERT OR REPLACE INTO product_attributes (nm_id, attribute_key, value, date) "
                    "VALUES ({}, 'cost_price', {}, '{}')",
                    nm_id, value, date));
  }

  std::vector<PnlRow> pnl() {
    return test::ok(db().with_connection([](sqlite::Connection& connection) {
      return connection.query_rows(
          "SELECT date, product_id, metric, product_name, value FROM normalized_metrics "
          "WHERE source = 'fin_report' ORDER BY date, product_id, metric",
          {}, [](const sqlite::Row& row) -> std::expected<PnlRow, sqlite::Error> {
            return PnlRow{*row.get<std::string>(0), *row.get<std::int64_t>(1), *row.get<std::string>(2),
                          *row.get<std::string>(3), *row.get<double>(4)};
          });
    }));
  }

  std::vector<PnlRow> rebuilt() {
    test::ok(materialize_pnl_metrics(db(), "2024-05-10", "2024-05-14"));
    return pnl();
  }

  // Every "fin_report" row's value set to -1, so that the rows written again show.
  void mark_every_row() { run("UPDATE normalized_metrics SET value = -1 WHERE source = 'fin_report'"); }

  // Each row is the rebuild's where `written` says it was written, else still marked.
  template <class Written>
  void expect_written_as_rebuilt(Written written) {
    const std::vector<PnlRow> rows = pnl();
    const std::vector<PnlRow> rebuild = rebuilt();
    ASSERT_EQ(rows.size(), rebuild.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const auto& [day, product, metric, name, value] = rows[i];
      if (written(day, product)) {
        EXPECT_EQ(rows[i], rebuild[i]) << day << " " << product << " " << metric;
      } else {
        EXPECT_EQ(value, -1) << day << " " << product << " " << metric;
      }
    }
  }

  console::Capture quiet_;
};

TEST_F(PnlSteps, TheProductsReachedComeOutAsARebuildWhateverTheSteps) {
  const struct {
    std::string_view what;
    PnlStepLimits limits;
  } sizes[] = {
      {"one product a step", {.budget = 1}},
      {"two products a step", {.budget = 70}},
      {"everything in one step", {}},
  };
  for (const auto& size : sizes) {
    SCOPED_TRACE(size.what);
    run("DELETE FROM product_attributes");
    for (std::int64_t nm_id = 1; nm_id <= 3; ++nm_id) cost_price(nm_id, "2024-05-01", 100);
    const std::vector<PnlRow> before = rebuilt();
    // Product 1 costs 120 from the 13th, product 2 gets an earlier first cost, product 3 stays.
    cost_price(1, "2024-05-13", 120);
    cost_price(2, "2024-04-01", 90);
    const auto written =
        test::ok(recompute_pnl_in_steps(db(), {.products = {{1, "2024-05-13"}, {2, ""}}}, size.limits));
    EXPECT_EQ(integer("PRAGMA synchronous"), 2);
    const std::vector<PnlRow> recomputed = pnl();
    const std::vector<PnlRow> rebuild = rebuilt();
    EXPECT_EQ(recomputed, rebuild);
    EXPECT_NE(recomputed, before);
    EXPECT_EQ(written.days, (PnlDaySpan{"2024-05-10", "2024-05-14"}));
    // Product 1 on the 13th and 14th, product 2 on its three days, 30 rows each, and the account's
    // storage row of the 13th once.
    EXPECT_EQ(written.rows, 5 * 30 + 1u);
  }
}

TEST_F(PnlSteps, OnlyTheRowsOfTheProductsReachedAndOfTheAccountOnTheirDaysAreWritten) {
  rebuilt();
  mark_every_row();
  cost_price(1, "2024-05-13", 120);
  const auto written =
      test::ok(recompute_pnl_in_steps(db(), {.products = {{1, "2024-05-13"}}}, {.budget = 1}));
  EXPECT_EQ(written.days, (PnlDaySpan{"2024-05-13", "2024-05-14"}));
  expect_written_as_rebuilt([](const std::string& day, std::int64_t product) {
    return day >= "2024-05-13" && (product == 1 || product == 0);
  });
}

TEST_F(PnlSteps, AProductWithoutRecordsFromItsDayOnReachesNothing) {
  const std::vector<PnlRow> before = rebuilt();
  const struct {
    CostPriceReach reach;
    std::size_t rows;
  } cases[] = {
      {{.products = {{7, ""}}}, 0},
      {{.products = {{1, "2024-05-15"}}}, 0},
      // Product 2 sold nothing on the 11th: the 13th and 14th, with the account's row of the 13th.
      {{.products = {{2, "2024-05-11"}, {7, ""}}}, 2 * 30 + 1},
  };
  for (const auto& c : cases) EXPECT_EQ(test::ok(recompute_pnl_in_steps(db(), c.reach)).rows, c.rows);
  EXPECT_EQ(pnl(), before);
}

TEST_F(PnlSteps, TheThresholdRegimeWritesEachProductReachedFromTheFirstDay) {
  run("INSERT INTO global_constants (key, value) VALUES ('tax_mode', 2), ('tax_threshold', 1.5), "
      "('tax_rate_before', 6), ('tax_rate_after', 15), ('tax_accurate_transition', 1)");
  rebuilt();
  mark_every_row();
  cost_price(3, "2024-05-14", 130);
  const auto written = test::ok(recompute_pnl_in_steps(db(), {.products = {{3, "2024-05-14"}}}, {.budget = 1}));
  EXPECT_EQ(written.days, (PnlDaySpan{"2024-05-10", "2024-05-14"}));
  expect_written_as_rebuilt([](const std::string&, std::int64_t product) { return product == 3 || product == 0; });
}

TEST_F(PnlSteps, EveryProductAskedForWritesEveryDayAsARebuild) {
  rebuilt();
  mark_every_row();
  run("UPDATE product_attributes SET value = 50 WHERE nm_id = 3");
  const auto written =
      test::ok(recompute_pnl_in_steps(db(), {.every_product = true}, {.budget = 1}));
  EXPECT_EQ(written.days, (PnlDaySpan{"2024-05-10", "2024-05-14"}));
  expect_written_as_rebuilt([](const std::string&, std::int64_t) { return true; });
}

TEST_F(PnlSteps, AFailingStepKeepsTheStepsBeforeIt) {
  rebuilt();
  mark_every_row();
  run("UPDATE product_attributes SET value = 10 WHERE nm_id = 1");
  refuse_inserts("normalized_metrics", "NEW.date = '2024-05-13'");
  const auto failed = recompute_pnl_in_steps(db(), {.products = {{1, ""}}}, {.budget = 1});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "refused");
  run("DROP TRIGGER refuse_normalized_metrics");
  EXPECT_EQ(integer("PRAGMA synchronous"), 2);
  expect_written_as_rebuilt([](const std::string& day, std::int64_t product) {
    return day < "2024-05-13" && (product == 1 || product == 0);
  });
}

// With the log's automatic checkpoint at every frame, a step's commit would copy the log into the
// file under the lock. The steps leave that to the run's own checkpoints, which here wait for the
// database-file guard the test holds: when the last step runs, what the steps before it committed
// is still in the log, none of it copied; once the guard is free, the run copies it before it ends.
TEST_F(PnlSteps, TheStepsLeaveTheLogToTheRunsOwnCheckpointsAndTheSettingsAsTheyWere) {
  rebuilt();
  run("PRAGMA wal_autocheckpoint = 1");
  run("UPDATE product_attributes SET value = 40");
  std::unique_lock guard(vault::database_file_guard());
  std::promise<db::test::WalFrames> at_last_step;
  std::future<db::test::WalFrames> seen = at_last_step.get_future();
  std::expected<PnlStepsWritten, sqlite::Error> written;
  std::thread steps([&] {
    written = recompute_pnl_in_steps(db(), {.every_product = true}, {.budget = 1},
                                     [&](sqlite::Connection&) -> std::expected<void, sqlite::Error> {
                                       at_last_step.set_value(db::test::wal_frames(path()));
                                       return {};
                                     });
  });
  const bool reached = seen.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  guard.unlock();
  steps.join();
  ASSERT_TRUE(reached);
  test::ok(std::move(written));
  const db::test::WalFrames before_last = seen.get();
  EXPECT_GT(before_last.in_log, 0u);
  EXPECT_EQ(before_last.copied, 0u);
  const db::test::WalFrames after = db::test::wal_frames(path());
  EXPECT_GT(after.in_log, 0u);
  EXPECT_EQ(after.copied, after.in_log);
  EXPECT_EQ(integer("PRAGMA wal_autocheckpoint"), 1);
  EXPECT_EQ(integer("PRAGMA synchronous"), 2);
  expect_written_as_rebuilt([](const std::string&, std::int64_t) { return true; });
}

}  // namespace
}  // namespace quillon::analytics
