// The command `sync_office_stocks` through the dispatcher against the fake marketplace: its report
// and error, its own cancel flag and active mark beside the synchronisations' guard, `cancel_sync`
// stopping it during a pause, and its requests kept within the published limit by the fake's
// enforcing mode, as the fake's log of arrival times shows. The run itself is tested in tests/app/logistics/office_stock_sync_test.cpp.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "app/analytics/store/stock_tables.h"
#include "app/sync/run_guard.h"
#include "tests/app/logistics/logistics_test_support.h"

namespace quillon::app::testing {
namespace {

const std::string sizes_path = "/api/v2/stocks-report/products/sizes";
const std::string sizes_fixture = R"({"fixture":"analytics/api.v2.stocks-report.products.sizes.json")";

class OfficeStocksCommand : public logistics::test::MarketplaceTest {
 protected:
  OfficeStocksCommand() {
    state().vault_root = path().parent_path() / "vault";
    std::filesystem::create_directories(state().vault_root);
  }
  void know_skus(const std::vector<std::int64_t>& skus) {
    std::vector<analytics::KnownSkuRow> rows;
    for (const std::int64_t nm_id : skus) rows.push_back({nm_id, fmt::format("Товар {}", nm_id)});
    ASSERT_TRUE(analytics::upsert_known_sku(db(), rows));
  }
  AppState& state() { return app_state(); }
  // The answer's body with the elapsed time set to 0.
  static std::string without_duration(const std::string& body) {
    return std::regex_replace(body, std::regex(R"("duration_ms":\d+)"), R"("duration_ms":0)");
  }
  // Runs the command while `during` runs beside it on the calling thread.
  template <class During>
  webview::Answer run_beside(During&& during) {
    webview::Answer answer;
    std::thread run([&] { answer = invoke("sync_office_stocks"); });
    during();
    run.join();
    return answer;
  }
  std::vector<std::string> table() { return rows("SELECT nm_id, stock_count_office FROM stocks_sizes_offices"); }
};

TEST_F(OfficeStocksCommand, ReportsTheRunAndLeavesTheSynchronisationsAlone) {
  know_skus({11, 12});
  state().office_sync_cancel->set();  // a stale cancel from an earlier run does not stop this one
  const auto answer = invoke("sync_office_stocks");
  ASSERT_TRUE(answer.ok) << answer.body;
  EXPECT_EQ(without_duration(answer.body),
            R"({"skus_total":2,"skus_synced":2,"skus_failed":0,"rows_inserted":6,"raw_files_ok":2,)"
            R"("raw_files_failed":0,"cancelled":false,"duration_ms":0,"warnings":[]})");
  EXPECT_FALSE(state().office_sync_active->load());
  EXPECT_FALSE(state().sync_cancel->is_set());
  EXPECT_FALSE(state().app_status.copy().is_syncing);
}

TEST_F(OfficeStocksCommand, WithoutKnownSkusTheRunsErrorIsTheAnswer) {
  add_office_stock(1, "Коледино", 5);
  EXPECT_EQ(refused("sync_office_stocks"),
            "В БД нет известных SKU — сначала запустите основную синхронизацию (Sync вчера).");
  EXPECT_EQ(table(), std::vector<std::string>{"1|5"});
  EXPECT_FALSE(state().office_sync_active->load());
}

TEST_F(OfficeStocksCommand, CancelSyncStopsTheRunDuringThePause) {
  know_skus({11, 12});
  add_office_stock(1, "Коледино", 5);
  answer_analytics(sizes_path, sizes_fixture + R"(,"delay_ms":400})");
  const auto answer = run_beside([&] {
    while (!state().office_sync_active->load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // A second start while the first runs is refused and changes nothing.
    EXPECT_EQ(refused("sync_office_stocks"), sync::sync_already_running_text);
    EXPECT_TRUE(invoke("cancel_sync").ok);
  });
  ASSERT_TRUE(answer.ok) << answer.body;
  EXPECT_EQ(without_duration(answer.body),
            R"({"skus_total":2,"skus_synced":1,"skus_failed":0,"rows_inserted":0,"raw_files_ok":1,)"
            R"("raw_files_failed":0,"cancelled":true,"duration_ms":0,"warnings":["Прервано пользователем после 1/2 SKU."]})");
  EXPECT_EQ(table(), std::vector<std::string>{"1|5"});
  EXPECT_FALSE(state().sync_cancel->is_set());
  EXPECT_FALSE(state().office_sync_active->load());
  const auto lines = log_lines();
  EXPECT_EQ(std::ranges::count(lines, "⚠️  Получен запрос на отмену синхронизации, завершаем текущую операцию..."), 1);
}

TEST_F(OfficeStocksCommand, CancelSyncWithoutARunSetsNoFlag) {
  EXPECT_TRUE(invoke("cancel_sync").ok);
  EXPECT_FALSE(state().office_sync_cancel->is_set());
  EXPECT_FALSE(state().sync_cancel->is_set());
}

TEST_F(OfficeStocksCommand, FiveSkusStayWithinThePublishedLimit) {
  fake_ = fakes::FakeWb::start({.token = "T",
                                .limits = fakes::FakeLimits::read_table(fakes::default_wb_fixtures() / "limits.json")
                                              .value()})
              .value();
  const quillon::testing::ScopedEnv to_limited_fake{market::wb_base_url_variable, fake_->base_url().c_str()};
  know_skus({11, 12, 13, 14, 15});
  const auto started = clock().monotonic_now();
  const auto answer = invoke("sync_office_stocks");
  ASSERT_TRUE(answer.ok) << answer.body;
  EXPECT_NE(answer.body.find(R"("skus_synced":5,"skus_failed":0)"), std::string::npos) << answer.body;
  std::vector<std::int64_t> arrivals;
  for (const auto& request : fake_->requests()) {
    EXPECT_NE(request.status, 429) << request.target;
    if (request.target.ends_with(sizes_path)) arrivals.push_back(request.at_ms);
  }
  ASSERT_EQ(arrivals.size(), 5u);
  // Three at once, then one per 20 seconds: a request comes at least (k - 2) × 20 s after the one k
  // before it, and never sooner than the run's own 7-second pause after the one before.
  for (std::size_t later = 1; later < arrivals.size(); ++later) {
    EXPECT_GE(arrivals[later] - arrivals[later - 1], 7'000) << later;
    for (std::size_t earlier = 0; earlier + 3 <= later; ++earlier) {
      EXPECT_GE(arrivals[later] - arrivals[earlier], static_cast<std::int64_t>(later - earlier - 2) * 20'000)
          << earlier << " → " << later;
    }
  }
  EXPECT_GE(clock().monotonic_now() - started, std::chrono::seconds(40));
}

}  // namespace
}  // namespace quillon::app::testing
