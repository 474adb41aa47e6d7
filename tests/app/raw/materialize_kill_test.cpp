// A materialisation killed at a random moment: the vault opens cleanly and every rebuilt table holds
// either exactly its rows from before the run or exactly those of a complete run, never a mix.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "app/db/open.h"
#include "app/raw/materialize.h"
#include "core/hash/sha256.h"
#include "tests/app/raw/materialize_test_support.h"

namespace quillon::app::test {
namespace {

// Kills a rebuild running in a separate process and judges the result by checksums. put_month
// supplies enough data for the run to take measurable time, reset_tables restores one known
// starting state, run_child does the work, and checksums reads what is left in the database file.
class MaterializeKillTest : public MaterializeTest {
 protected:
  // Thirty days of a hundred products, and a few hundred records of each other kind.
  void put_month() {
    // Four answers of 300 lines each. Line ids start at chunk * 1000 + 1, so they never collide
    // between chunks, and each chunk covers its own seven days: chunk 3 has ids 3001 to 3300 on
    // days 22 to 28.
    for (int chunk = 0; chunk < 4; ++chunk) {
      std::vector<market::WBDetailReportItem> lines;
      for (int i = 0; i < 300; ++i) {
        lines.push_back(report_line(chunk * 1000 + i + 1, fmt::format("2024-05-{:02}", chunk * 7 + 1 + i % 7),
                                    100 + i % 100, fmt::format("2024-05-{:02}T10:00:00", chunk * 7 + 1 + i % 7)));
      }
      put(wb_financial, fmt::format(R"({{"chunk":{}}})", chunk), report_body(lines));
    }
    std::vector<market::WBOrdersItem> orders;
    for (int i = 0; i < 1000; ++i)
      orders.push_back(
          geo_order(fmt::format("2024-05-{:02}T10:00:00", 1 + i % 30), fmt::format("s{}", i), 100 + i % 100));
    put(wb_orders, R"({"date_from":"2024-05-01","flag":1})", market::write_wb_orders_items(orders));
    // Each day gets its own stored answers under its own date parameter: 100 funnel values, 100
    // stock records and 5 campaigns, which makes 3000, 3000 and 150 over the month.
    for (int day = 1; day <= 30; ++day) {
      const std::string date = fmt::format("2024-05-{:02}", day);
      std::vector<market::AnalyticsData> funnel;
      std::vector<market::StockProductData> stocks;
      for (int nm = 100; nm < 200; ++nm) {
        funnel.push_back(funnel_value(nm, market::AnalyticsMetric::OrderCount, nm + day, date + "T21:00:00Z"));
        stocks.push_back(stock_product(nm, day));
      }
      const std::string params = fmt::format(R"({{"date":"{}"}})", date);
      put(wb_analytics, params, market::write_analytics_data_list(funnel));
      put(wb_stocks, params, market::write_stock_product_data_list(stocks));
      std::vector<market::CampaignStat> campaigns;
      for (int advert = 0; advert < 5; ++advert) campaigns.push_back(campaign(advert, date, 100 + advert, day));
      put(wb_campaigns, params, market::write_campaign_stats(campaigns));
    }
    std::vector<market::WBSupply> supplies;
    std::vector<market::WBMeasurementPenalty> penalties;
    std::vector<market::WBWarehouseMeasurement> measurements;
    std::vector<market::WBDeduction> deductions;
    std::vector<market::WBGoodsLabelingItem> fines;
    std::vector<market::WBAntifraudOrder> antifraud;
    // Deductions, labelling fines and antifraud orders all share one date, so their product
    // numbers run from 100 to 299 without repeating. That keeps the 200 records of each kind
    // distinct.
    for (int i = 0; i < 200; ++i) {
      supplies.push_back(supply(i + 1, 5, "2024-05-01T00:00:00"));
      penalties.push_back(penalty(i + 1, 100 + i % 100));
      measurements.push_back(measurement(i + 1, 100 + i % 100));
      deductions.push_back(deduction(100 + i, "2024-05-13"));
      fines.push_back(labeling_fine(100 + i, "2024-05-13"));
      antifraud.push_back(antifraud_order(100 + i, "2024-05-13"));
    }
    put(wb_supplies, "{}", market::write_wb_supplies(supplies));
    put(wb_penalties, "{}", market::write_wb_measurement_penalty_list(penalties));
    put(wb_warehouse_measurements, "{}", market::write_wb_warehouse_measurement_list(measurements));
    put(wb_deductions, "{}", market::write_wb_deduction_list(deductions));
    put(wb_goods_labeling, "{}", market::write_wb_goods_labeling_item_list(fines));
    put(wb_antifraud_details, "{}", market::write_wb_antifraud_order_list(antifraud));
  }

  // Only the rebuilt tables are emptied and refilled. The stored answers stay, so each round
  // starts from the state that the "before" checksums describe and has the same input to work
  // from.
  void reset_tables() {
    for (const std::string_view table : rebuilt_tables) run("DELETE FROM " + std::string(table));
    run(old_seller_rows);
  }

  // One checksum per rebuilt table over its ordered rows, read through a connection of its own.
  std::vector<std::string> checksums() {
    // A fresh connection reads what the database file holds once the child is gone, including any
    // recovery SQLite has to do after a kill. The integrity check catches damage that row contents
    // alone might not show.
    auto connection = connect();
    EXPECT_EQ(vault::test::text_of(connection, "PRAGMA integrity_check"), "ok");
    std::vector<std::string> sums;
    for (const auto& [table, sql] : rebuilt_table_queries) {
      std::string joined;
      // The newline keeps row boundaries in the hash, so rows "ab" and "c" do not hash like "a"
      // and "bc".
      for (const auto& row : db::test::rows(connection, sql)) joined += row + "\n";
      sums.push_back(hash::sha256_hex(joined));
    }
    return sums;
  }

  // A child process runs a whole materialisation on its own connection; killed after `delay` when
  // one is given. Answers whether it was killed before it finished.
  bool run_child(std::optional<std::chrono::microseconds> delay) {
    const pid_t child = ::fork();
    if (child == 0) {
      // An SQLite connection must not be carried across a fork, so the child opens its own. It
      // leaves through _exit, which skips the exit handlers and static destructors copied from the
      // test process. Code 2 marks a failed open.
      auto connection = db::open_connection(db_path().native(), db::file_pragmas);
      if (!connection) ::_exit(2);
      db::Database database(std::move(*connection));
      (void)raw::run_materialization(database, root(), raw::all_table_classes(), 1);
      ::_exit(0);
    }
    // The delay is counted from the fork, so it includes the time the child spends opening the
    // database.
    if (delay) {
      std::this_thread::sleep_for(*delay);
      ::kill(child, SIGKILL);
    }
    int status = 0;
    // Waiting also guarantees that no child is still writing when the checksums are read. A child
    // that finished before the signal stays unreaped until this call, so its normal exit is still
    // what gets reported.
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    // The signal case is tested first because the exit code means something only for a process
    // that exited by itself.
    if (WIFSIGNALED(status)) return true;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    return false;
  }
};

TEST_F(MaterializeKillTest, EveryTableIsEitherAsBeforeOrWhollyRebuilt) {
  put_month();
  reset_tables();
  const auto before = checksums();
  const auto started = std::chrono::steady_clock::now();
  // One undisturbed run supplies both the "after" checksums and the length of time from which the
  // kill moments are drawn.
  ASSERT_FALSE(run_child(std::nullopt));
  const auto whole_run =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
  const auto after = checksums();
  // Every table has to differ between the two states. If one did not, the either-or check below
  // could not tell an untouched table from a rebuilt one.
  for (std::size_t t = 0; t < before.size(); ++t) ASSERT_NE(before[t], after[t]) << rebuilt_table_queries[t].first;

  std::mt19937 random(std::random_device{}());
  // Both ends are included: a delay of 0 may kill the child before it opens the database, and the
  // longest may let it finish.
  std::uniform_int_distribution<std::int64_t> moment(0, whole_run.count());
  for (int round = 0; round < 5; ++round) {
    reset_tables();
    const std::chrono::microseconds delay(moment(random));
    // The answer is ignored because a killed run and a finished one must satisfy the same check.
    run_child(delay);
    const auto now = checksums();
    // Tables are judged one by one. Some may be rebuilt while others are still old, but a single
    // table holding part of each matches neither checksum.
    for (std::size_t t = 0; t < now.size(); ++t) {
      EXPECT_TRUE(now[t] == before[t] || now[t] == after[t])
          << rebuilt_table_queries[t].first << " killed after " << delay.count() << " µs of " << whole_run.count();
    }
  }
}

}  // namespace
}  // namespace quillon::app::test
