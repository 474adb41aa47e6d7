// The orders geography of the interval synchronisation: every day of a longer range replaced from
// its own orders out of the orders changed since the range's first day, page after page until an
// empty answer, asked for while the finance download still goes on, and a rebuild from the raw
// store that finds nothing to change.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/runtime/task.h"
#include "platform/webview/app_handle.h"
#include "tests/app/sync/range_test_support.h"

namespace quillon::app::testing {
namespace {

// Runs the command on the calling thread and every task or job it starts on a thread of its own,
// as the shell's runtime does, so that the run and its finance download go on side by side.
class TasksOnThreads {
 public:
  explicit TasksOnThreads(webview::AppHandle& app)
      : app_(app), previous_(app.spawner), previous_blocking_(app.blocking_spawner) {
    app.spawner = [this](runtime::Task task) {
      if (command_.exchange(false)) return task();
      on_thread(std::move(task));
    };
    app.blocking_spawner = [this](runtime::Task task) { on_thread(std::move(task)); };
  }
  ~TasksOnThreads() {
    for (std::thread& thread : threads_) thread.join();
    app_.spawner = std::move(previous_);
    app_.blocking_spawner = std::move(previous_blocking_);
  }
  TasksOnThreads(const TasksOnThreads&) = delete;
  TasksOnThreads& operator=(const TasksOnThreads&) = delete;

 private:
  void on_thread(runtime::Task task) {
    const std::lock_guard lock{mutex_};
    threads_.emplace_back(std::move(task));
  }

  webview::AppHandle& app_;
  runtime::Spawner previous_;
  runtime::Spawner previous_blocking_;
  std::atomic<bool> command_{true};
  std::mutex mutex_;
  std::vector<std::thread> threads_;
};

class RangeGeography : public RangeSyncTest {
 protected:
  // "table|rows" for every table of the vault database but `_meta`, where the rebuild's safety
  // snapshot notes itself.
  std::vector<std::string> table_counts() {
    std::vector<std::string> counts;
    for (const std::string& table :
         rows("SELECT name FROM sqlite_master WHERE type = 'table' AND name <> '_meta' ORDER BY name")) {
      counts.push_back(table + "|" + std::to_string(integer("SELECT count(*) FROM \"" + table + "\"")));
    }
    return counts;
  }
};

TEST_F(RangeGeography, LongerRangeReplacesEveryDayFromItsOwnOrders) {
  run("INSERT INTO orders_geo (date, nm_id, srid) VALUES ('2024-05-11','1','before'),('2024-05-12','1','a'),"
      "('2024-05-14','1','c'),('2024-05-15','1','after')");
  script_orders({orders_on({{"2024-05-11", "o11"}, {"2024-05-12", "o12"}, {"2024-05-13", "o13a"},
                            {"2024-05-13", "o13b"}, {"2024-05-15", "o15"}})});
  ASSERT_TRUE(sync("2024-05-12", "2024-05-14").ok);
  EXPECT_EQ(requests_to("/api/v1/supplier/orders"),
            (std::vector<std::string>{"GET /statistics/api/v1/supplier/orders?dateFrom=2024-05-12&flag=0"}));
  // The range's days hold their own orders (none on the 14th); the days around it keep theirs.
  EXPECT_EQ(rows("SELECT date, srid FROM orders_geo ORDER BY date, srid"),
            (std::vector<std::string>{"2024-05-11|before", "2024-05-12|o12", "2024-05-13|o13a", "2024-05-13|o13b",
                                      "2024-05-15|after"}));
  // One raw copy per day with orders, under that day, holding that day's orders only.
  EXPECT_EQ(rows("SELECT params_json FROM raw_index WHERE endpoint = 'wb_orders' ORDER BY params_json"),
            (std::vector<std::string>{R"({"date_from":"2024-05-12","flag":1})", R"({"date_from":"2024-05-13","flag":1})"}));

  script(R"({"method":"GET","role":"statistics","path":"/api/v1/supplier/orders","answers":[{"status":500,"body":"down","repeat":4}]})");
  const auto before = rows("SELECT date, srid FROM orders_geo ORDER BY date, srid");
  ASSERT_TRUE(sync("2024-05-12", "2024-05-14").ok);
  const auto lines = log_lines();
  EXPECT_NE(std::ranges::find(lines, "⚠️  ⚠️ /orders недоступен: Ошибка HTTP 500. Drill-down по регионам будет пуст."),
            lines.end());
  EXPECT_EQ(rows("SELECT date, srid FROM orders_geo ORDER BY date, srid"), before);
}

TEST_F(RangeGeography, CappedAnswerIsFollowedFromItsLastChange) {
  // A first page of the cap's length, all of older orders changed since, then the range's order.
  std::string capped = "[";
  for (int i = 0; i < 80'000; ++i) {
    capped += (i == 0 ? "" : ",") + std::string{R"({"date":"2024-05-01T10:00:00","lastChangeDate":"2024-05-13T0)"} +
              (i + 1 == 80'000 ? "8" : "7") + R"(:00:00","srid":"old)" + std::to_string(i) + "\"}";
  }
  capped += "]";
  const std::string last_of_capped = R"({"date":"2024-05-01T10:00:00","lastChangeDate":"2024-05-13T08:00:00","srid":"old79999"})";
  script_orders({capped, "[" + last_of_capped + "," + orders_on({{"2024-05-13", "new"}}).substr(1)});
  ASSERT_TRUE(sync("2024-05-12", "2024-05-14").ok);
  const auto requests = requests_to("/api/v1/supplier/orders");
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0], "GET /statistics/api/v1/supplier/orders?dateFrom=2024-05-12&flag=0");
  EXPECT_NE(requests[1].find("dateFrom=2024-05-13T08"), std::string::npos) << requests[1];
  EXPECT_EQ(rows("SELECT date, srid FROM orders_geo"), (std::vector<std::string>{"2024-05-13|new"}));
}

TEST_F(RangeGeography, ChangePagesAreAskedForUntilAnEmptyAnswer) {
  // Orders of the range changed a second apart from 2024-05-13 00:00 on. The marketplace's cap is
  // approximate: it answers 79,990 of them, then the last 20 from the last one's change time, then
  // nothing.
  constexpr int orders = 80'010;
  const auto changed = [](int i) { return fmt::format("2024-05-13T{:02}:{:02}:{:02}", i / 3600, i / 60 % 60, i % 60); };
  std::string list = "[";
  for (int i = 0; i < orders; ++i) {
    list += fmt::format(R"({}{{"date":"2024-05-{}T10:00:00","lastChangeDate":"{}","srid":"o{}"}})", i == 0 ? "" : ",",
                        12 + i % 3, changed(i), i);
  }
  list += "]";
  script(R"({"method":"GET","role":"statistics","path":"/api/v1/supplier/orders","answers":[{"body":)" +
         json::write(list).value() + R"(,"changed_since_rows":79990,"repeat":3}]})");
  ASSERT_TRUE(sync("2024-05-12", "2024-05-14").ok);
  const auto colons = [](std::string text) { return std::regex_replace(text, std::regex{":"}, "%3A"); };
  EXPECT_EQ(requests_to("/api/v1/supplier/orders"),
            (std::vector<std::string>{
                "GET /statistics/api/v1/supplier/orders?dateFrom=2024-05-12&flag=0",
                "GET /statistics/api/v1/supplier/orders?dateFrom=" + colons(changed(79'989)) + "&flag=0",
                "GET /statistics/api/v1/supplier/orders?dateFrom=" + colons(changed(orders - 1)) + "&flag=0"}));
  EXPECT_EQ(rows("SELECT date, count(*), count(DISTINCT srid) FROM orders_geo GROUP BY date"),
            (std::vector<std::string>{"2024-05-12|26670|26670", "2024-05-13|26670|26670", "2024-05-14|26670|26670"}));
}

TEST_F(RangeGeography, IsAskedWhileTheFinanceDownloadWaitsForItsNextWindow) {
  // The finance period 2024-05-06 — 2024-05-14 is asked for in two windows, the closed week and the
  // days after it. The second is answered only once the geography was asked: a run that joined the
  // download before asking would find it held in vain, answered 504.
  script(R"({"method":"POST","role":"finance","path":"/api/finance/v1/sales-reports/detailed","answers":[{"body":)" +
         json::write(sales_report({{.rrd_id = 1, .report_day = "2024-05-10", .order_dt = "2024-05-09T10:00:00", .nm_id = 7}}))
             .value() +
         R"(},{"body":"[]","held_until":"/api/v1/supplier/orders"}]})");
  script_orders({orders_on({{"2024-05-13", "o13"}})});
  {
    const TasksOnThreads tasks{harness_.app()};
    ASSERT_EQ(sync("2024-05-12", "2024-05-14").body, "\"OK\"");
  }
  std::vector<std::string> finance;
  for (const auto& request : fake_->requests()) {
    if (request.role == "finance") finance.push_back(std::to_string(request.status));
  }
  EXPECT_EQ(finance, (std::vector<std::string>{"200", "200"}));
  // Both downloads are written as ever: the report's line, the order of its sale, the geography.
  EXPECT_EQ(rows("SELECT rrd_id FROM financial_reports"), (std::vector<std::string>{"1"}));
  EXPECT_EQ(rows("SELECT date FROM orders"), (std::vector<std::string>{"2024-05-09"}));
  EXPECT_EQ(rows("SELECT date, srid FROM orders_geo"), (std::vector<std::string>{"2024-05-13|o13"}));
}

TEST_F(RangeGeography, SevenDaySyncFillsEveryDayAndARebuildChangesNoRowCount) {
  std::vector<std::pair<std::string, std::string>> orders{{"2024-05-07", "early"}, {"2024-05-15", "late"}};
  for (int day = 8; day <= 14; ++day) {
    orders.emplace_back(fmt::format("2024-05-{:02}", day), "o" + std::to_string(day));
  }
  orders.emplace_back("2024-05-10", "o10b");
  script_orders({orders_on(orders)});
  // The report's lines on a day of the range, so that the run's profit and loss covers them as the
  // rebuild's does.
  const std::string report = std::regex_replace(
      quillon::testing::read_text(fakes::default_wb_fixtures() / "finance" / "api.finance.v1.sales-reports.detailed.json"),
      std::regex{"20[0-9]{2}-[0-9]{2}-[0-9]{2}"}, "2024-05-10");
  script(R"({"method":"POST","role":"finance","path":"/api/finance/v1/sales-reports/detailed","answers":[{"body":)" +
         json::write(report).value() + R"(},{"body":"[]"}]})");
  ASSERT_TRUE(sync("2024-05-08", "2024-05-14").ok);
  EXPECT_EQ(rows("SELECT date, count(*) FROM orders_geo GROUP BY date"),
            (std::vector<std::string>{"2024-05-08|1", "2024-05-09|1", "2024-05-10|2", "2024-05-11|1", "2024-05-12|1",
                                      "2024-05-13|1", "2024-05-14|1"}));

  const auto synced = table_counts();
  const auto rebuilt = harness_.invoke("materialize_from_raw", "{}");
  ASSERT_TRUE(rebuilt.ok) << rebuilt.body;
  EXPECT_EQ(table_counts(), synced);
}

}  // namespace
}  // namespace quillon::app::testing
