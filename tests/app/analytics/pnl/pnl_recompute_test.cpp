// The profit and loss recomputed after cost prices changed, through the commands, with the tasks
// held until the test runs them: the span a change reaches, requests that wait as one while a run
// goes on, failures that are reported and keep their days, the changes that ask for nothing, and
// the request kept in the vault until the run that wrote it ends, which a start runs.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "app/analytics/pnl/pnl_metrics.h"
#include "app/analytics/pnl/pnl_recompute.h"
#include "app/analytics/pnl/pnl_recompute_kept.h"
#include "core/console.h"
#include "core/json/json.h"
#include "tests/app/analytics/analytics_store_support.h"
#include "tests/app/analytics/pnl/pnl_rows.h"
#include "tests/app/support/invoke_harness.h"
#include "tests/app/support/kept_metric_sums.h"

namespace quillon::analytics::testing {
namespace {

using app::testing::InvokeHarness;
using app::testing::TaskRunner;

const std::string running = R"({"state":"running","date_from":null,"date_to":null,"error":null})";

std::string done(std::string_view from, std::string_view to) {
  return fmt::format(R"({{"state":"done","date_from":"{}","date_to":"{}","error":null}})", from, to);
}

// Sales of products 1 and 2 on the 10th and 14th of May, of product 1 on the 12th, each product with
// a cost of 100 since the 1st, and their profit and loss in place.
class PnlRecompute : public test::AnalyticsStoreTest {
 protected:
  PnlRecompute() {
    state_->db = shared_db();
    for (const auto& statement : test::may_sales_with_costs()) run(statement);
    test::ok(materialize_pnl_metrics(db(), "2024-05-10", "2024-05-14"));
  }

  webview::Answer save(std::int64_t nm_id, std::string_view date, double value,
                       std::string_view key = "cost_price") {
    return harness_.invoke("save_product_attribute",
                           fmt::format(R"({{"nmId":{},"productName":"","attributeKey":"{}","value":{},"unit":"руб",)"
                                       R"("description":"","date":"{}","wbSupplyId":null}})",
                                       nm_id, key, value, date));
  }

  std::vector<std::string> notices() const {
    std::vector<std::string> payloads;
    for (const auto& event : harness_.events()) {
      if (event.name == pnl_recompute_event) payloads.push_back(event.payload);
    }
    return payloads;
  }

  // "day|product|cost" of every record.
  std::vector<std::string> costs() {
    return rows("SELECT date, product_id, value FROM normalized_metrics WHERE metric = 'себестоимость_товара_руб' "
                "ORDER BY date, product_id");
  }

  // The spans the materialisation ran over and the recompute wrote, from their console lines.
  std::vector<std::string> materialized_spans() const {
    std::vector<std::string> spans;
    for (const std::string& line : console_.lines(console::Stream::out)) {
      constexpr std::string_view before_span = " за ";
      if (const auto at = line.find(before_span); line.starts_with("📊 [FinAgg]") && at != std::string::npos) {
        spans.push_back(line.substr(at + before_span.size()));
      }
    }
    return spans;
  }

  // The request the vault keeps, as stored; "" when none is.
  std::string kept() {
    const auto values = rows(fmt::format("SELECT value FROM _meta WHERE key = '{}'", kept_pnl_recompute_key));
    return values.empty() ? "" : values.front();
  }

  std::shared_ptr<app::AppState> state_ = InvokeHarness::start_state();
  InvokeHarness harness_{state_, TaskRunner::manual};
  console::Capture console_;
};

TEST_F(PnlRecompute, RequestsWhileOneIsAskedWaitAsOneEachProductFromItsEarliestDay) {
  ASSERT_TRUE(save(1, "2024-05-12", 150).ok);
  ASSERT_TRUE(save(2, "2024-05-11", 130).ok);
  ASSERT_TRUE(save(1, "2024-05-14", 170).ok);
  EXPECT_EQ(harness_.held_tasks(), 1u);
  EXPECT_EQ(notices(), (std::vector<std::string>{running, running, running}));

  harness_.run_held_tasks();
  // The first run writes product 1 from the 12th, the waiting one both products on their days from
  // the 14th and the 11th: product 2 has no sale before the 14th.
  EXPECT_EQ(materialized_spans(),
            (std::vector<std::string>{"2024-05-10 — 2024-05-14", "2024-05-12 — 2024-05-14", "2024-05-14 — 2024-05-14"}));
  EXPECT_EQ(notices(), (std::vector<std::string>{running, running, running, done("2024-05-12", "2024-05-14")}));
  EXPECT_EQ(costs(), (std::vector<std::string>{"2024-05-10|1|100", "2024-05-10|2|100", "2024-05-12|1|150",
                                               "2024-05-14|1|170", "2024-05-14|2|130"}));

  // Idle again: the next change starts a run of its own.
  ASSERT_TRUE(save(2, "2024-05-11", 140).ok);
  EXPECT_EQ(harness_.held_tasks(), 1u);
}

TEST_F(PnlRecompute, KeptMetricSumsEqualTheRowsAfterTheMaterialisationAndARecompute) {
  app::test::expect_kept_sums_match(db());
  ASSERT_TRUE(save(1, "2024-05-12", 150).ok);
  ASSERT_TRUE(save(2, "2024-05-11", 130).ok);
  harness_.run_held_tasks();
  ASSERT_EQ(costs(), (std::vector<std::string>{"2024-05-10|1|100", "2024-05-10|2|100", "2024-05-12|1|150",
                                               "2024-05-14|1|150", "2024-05-14|2|130"}));
  app::test::expect_kept_sums_match(db());
}

TEST_F(PnlRecompute, AFailedRunIsReportedAndItsDaysWaitWithTheNextRequest) {
  refuse_inserts("normalized_metrics", "NEW.date = '2024-05-10'");
  // The first run reaches the 10th and fails; alone, the waiting one from the 14th would succeed.
  ASSERT_TRUE(save(1, "2024-05-01", 90).ok);
  ASSERT_TRUE(save(1, "2024-05-14", 170).ok);
  harness_.run_held_tasks();
  const std::string failed = R"({"state":"failed","date_from":null,"date_to":null,"error":"refused"})";
  EXPECT_EQ(notices(), (std::vector<std::string>{running, running, failed}));
  std::size_t failure_lines = 0;
  for (const auto& event : harness_.events()) {
    if (event.name == "app_log" &&
        event.payload == R"("❌ Пересчёт прибыли после изменения себестоимости не удался: refused")") {
      ++failure_lines;
    }
  }
  EXPECT_EQ(failure_lines, 2u);
  EXPECT_EQ(costs()[0], "2024-05-10|1|100");

  run("DROP TRIGGER refuse_normalized_metrics");
  ASSERT_TRUE(save(1, "2024-05-14", 180).ok);
  harness_.run_held_tasks();
  EXPECT_EQ(notices().back(), done("2024-05-14", "2024-05-14"));
  // The failed days stay as they were until a change reaches them again.
  EXPECT_EQ(costs(), (std::vector<std::string>{"2024-05-10|1|100", "2024-05-10|2|100", "2024-05-12|1|100",
                                               "2024-05-14|1|180", "2024-05-14|2|100"}));
}

TEST_F(PnlRecompute, ChangesThatReachNoStoredDayOrNoCostAskForNothingToBeWritten) {
  const auto before = rows("SELECT date, product_id, metric, value FROM normalized_metrics ORDER BY 1, 2, 3");
  ASSERT_TRUE(save(1, "2024-06-01", 150).ok);
  harness_.run_held_tasks();
  EXPECT_EQ(notices(), (std::vector<std::string>{running, R"({"state":"done","date_from":null,"date_to":null,"error":null})"}));

  ASSERT_TRUE(save(1, "", 2, "abc_class").ok);
  ASSERT_TRUE(harness_.invoke("delete_product_attribute", R"({"nmId":5,"attributeKey":"cost_price","date":""})").ok);
  EXPECT_EQ(harness_.held_tasks(), 0u);
  EXPECT_EQ(notices().size(), 2u);
  EXPECT_EQ(rows("SELECT date, product_id, metric, value FROM normalized_metrics ORDER BY 1, 2, 3"), before);
}

TEST_F(PnlRecompute, TheThresholdRegimeRecomputesFromTheFirstStoredDay) {
  run("INSERT INTO global_constants (key, value) VALUES ('tax_mode', 2)");
  ASSERT_TRUE(save(1, "2024-05-14", 170).ok);
  harness_.run_held_tasks();
  EXPECT_EQ(notices().back(), done("2024-05-10", "2024-05-14"));
}

TEST_F(PnlRecompute, ClearingEveryAttributeTakesTheCostOutOfEveryDay) {
  EXPECT_EQ(harness_.invoke("clear_all_product_attributes").body, "2");
  harness_.run_held_tasks();
  EXPECT_EQ(notices().back(), done("2024-05-10", "2024-05-14"));
  EXPECT_EQ(integer("SELECT count(*) FROM normalized_metrics WHERE metric = 'себестоимость_товара_руб' AND value <> 0"), 0);
}

TEST_F(PnlRecompute, AnImportThatFailsPartwayStoresNothingAndAsksForNothing) {
  refuse_inserts("product_attributes", "NEW.nm_id = 3");
  const webview::Answer answer = harness_.invoke(
      "bulk_import_product_attributes",
      R"({"attrsJson":[{"nm_id":1,"product_name":"","attribute_key":"cost_price","value":150,"unit":"руб",)"
      R"("description":"","date":"2024-05-12","wb_supply_id":null},)"
      R"({"nm_id":3,"product_name":"","attribute_key":"cost_price","value":10,"unit":"руб",)"
      R"("description":"","date":"2024-05-12","wb_supply_id":null}]})");
  EXPECT_EQ(answer.body, "Ошибка импорта: refused");
  harness_.run_held_tasks();
  EXPECT_TRUE(notices().empty());
  EXPECT_EQ(integer("SELECT count(*) FROM product_attributes WHERE value = 150"), 0);
  EXPECT_EQ(costs()[2], "2024-05-12|1|100");
}

TEST_F(PnlRecompute, TheRequestIsKeptFromTheChangeUntilTheRunThatWroteItEnds) {
  ASSERT_TRUE(save(1, "2024-05-12", 150).ok);
  EXPECT_EQ(kept(), R"({"every_product":false,"products":[{"nm_id":1,"from":"2024-05-12"}]})");
  // Asked while the first waits to run: kept together, each product from its earliest day.
  ASSERT_TRUE(save(2, "2024-05-11", 130).ok);
  ASSERT_TRUE(save(1, "2024-05-10", 140).ok);
  EXPECT_EQ(kept(), R"({"every_product":false,"products":[{"nm_id":1,"from":"2024-05-10"},)"
                    R"({"nm_id":2,"from":"2024-05-11"}]})");
  harness_.run_held_tasks();
  EXPECT_EQ(kept(), "");
  EXPECT_EQ(notices().back(), done("2024-05-10", "2024-05-14"));
}

TEST_F(PnlRecompute, AFailedRunStaysKeptBesideLaterRequestsForTheNextStart) {
  refuse_inserts("normalized_metrics", "NEW.date = '2024-05-10' AND NEW.product_id = 1");
  ASSERT_TRUE(save(1, "2024-05-01", 90).ok);
  harness_.run_held_tasks();
  run("DROP TRIGGER refuse_normalized_metrics");
  // A later change of product 2 runs alone, and product 1 stays asked for, as the vault keeps it.
  ASSERT_TRUE(save(2, "2024-05-14", 120).ok);
  harness_.run_held_tasks();
  EXPECT_EQ(notices().back(), done("2024-05-14", "2024-05-14"));
  EXPECT_EQ(kept(), R"({"every_product":false,"products":[{"nm_id":1,"from":""}]})");
  EXPECT_EQ(costs()[0], "2024-05-10|1|100");

  resume_kept_pnl_recompute(*state_, harness_.app());
  harness_.run_held_tasks();
  EXPECT_EQ(kept(), "");
  EXPECT_EQ(costs(), (std::vector<std::string>{"2024-05-10|1|90", "2024-05-10|2|100", "2024-05-12|1|90",
                                               "2024-05-14|1|90", "2024-05-14|2|120"}));
}

TEST_F(PnlRecompute, AStartRunsWhatTheVaultKeepsAndAKeptValueThatDoesNotReadAsksForEveryProduct) {
  const struct {
    std::string_view what;
    std::string value;
    std::string from;  // the first day written
  } cases[] = {
      {"product 2 from the 14th", R"({"every_product":false,"products":[{"nm_id":2,"from":"2024-05-14"}]})",
       "2024-05-14"},
      {"a value that does not read", "{", "2024-05-10"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    run("UPDATE product_attributes SET value = 60");
    run(fmt::format("INSERT OR REPLACE INTO _meta (key, value) VALUES ('{}', '{}')", kept_pnl_recompute_key, c.value));
    resume_kept_pnl_recompute(*state_, harness_.app());
    harness_.run_held_tasks();
    EXPECT_EQ(notices().back(), done(c.from, "2024-05-14"));
    EXPECT_EQ(kept(), "");
  }
  EXPECT_EQ(costs(), (std::vector<std::string>{"2024-05-10|1|60", "2024-05-10|2|60", "2024-05-12|1|60",
                                               "2024-05-14|1|60", "2024-05-14|2|60"}));

  // Nothing kept: nothing is asked.
  const std::size_t sent = notices().size();
  resume_kept_pnl_recompute(*state_, harness_.app());
  EXPECT_EQ(harness_.held_tasks(), 0u);
  EXPECT_EQ(notices().size(), sent);
}

}  // namespace
}  // namespace quillon::analytics::testing
