// The compliance pass of a single-day interval synchronisation: the whole day as its instants and
// the day as both days, a record inside the day stored, the pass's own closing lines and its
// "range_sync" event, a failed step's warning lines, and a cancel that ends the pass where it is, in
// its pause within a second, the run then cancelled and the day's compliance still owed.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/compliance/compliance_test_support.h"

namespace quillon::compliance::testing {
namespace {

const std::string pass_announced =
    "ℹ️  ⚖️ Загрузка штрафов и удержаний... (это займёт ~5-6 минут из-за rate-limit WB)";
const std::string sync_day = R"({"dateFrom":"2025-06-02","dateTo":"2025-06-02","options":{"load_compliance":true}})";

// The fake clock that sets a cancel flag at its first pause of 70 seconds.
class CancelAtFirstStepPause final : public time::Clock {
 public:
  CancelAtFirstStepPause(time::FakeClock& clock, time::CancelFlag& flag) : clock_(clock), flag_(flag) {}
  time::Now now() override { return clock_.now(); }
  time::MonotonicInstant monotonic_now() override { return clock_.monotonic_now(); }
  void pause(std::chrono::nanoseconds duration) override {
    clock_.pause(duration);
    if (duration == 70s) flag_.set();
  }
  time::PauseEnd pause(std::chrono::nanoseconds duration, const time::CancelFlag& cancel) override {
    const time::PauseEnd end = clock_.pause(duration, cancel);
    if (duration == 70s) flag_.set();
    return end;
  }

 private:
  time::FakeClock& clock_;
  time::CancelFlag& flag_;
};

class ComplianceRangePass : public ComplianceTest {
 protected:
  ComplianceRangePass() {
    state_->app_status.with([](app::AppStatus& status) { status.wildberries_connected = true; });
  }

  // The log lines from the pass's announcement on, up to the next line of another subsystem.
  std::vector<std::string> pass_lines() const {
    const auto lines = log_lines();
    auto start = std::ranges::find(lines, pass_announced);
    if (start == lines.end()) return {};
    std::vector<std::string> kept;
    for (auto line = std::next(start); line != lines.end() && !line->starts_with("ℹ️  📬"); ++line) kept.push_back(*line);
    return kept;
  }

  std::vector<std::string> alert_events() const {
    std::vector<std::string> found;
    for (const auto& event : other_events()) {
      if (event.starts_with("compliance_critical_alerts_created")) found.push_back(event);
    }
    return found;
  }

  std::vector<std::string> requests_to(std::string_view path) const {
    std::vector<std::string> found;
    for (const auto& request : requests()) {
      if (request.find(path) != std::string::npos) found.push_back(request);
    }
    return found;
  }
};

TEST_F(ComplianceRangePass, ADayRunsOneComplianceSync) {
  const auto answer = call("sync_data_range", sync_day);
  ASSERT_TRUE(answer.ok) << answer.body;
  const auto lines = pass_lines();
  ASSERT_GE(lines.size(), 12u);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 12),
            framed({}, default_step_lines,
                   {"ℹ️  ✅ Compliance sync завершён за 222,0с — 6 нотификаций, 0 предупреждений",
                    "✅ ⚖️ Compliance: 8 записей за 222,0с, 6 нотификаций создано"}));
  EXPECT_EQ(alert_events(),
            (std::vector<std::string>{R"(compliance_critical_alerts_created {"count":2,"source":"range_sync"})"}));
  for (const char* path : {"tab=penalty", "tab=measurement", "/api/analytics/v1/deductions"}) {
    const auto sent = requests_to(path);
    ASSERT_EQ(sent.size(), 1u) << path;
    EXPECT_THAT(sent[0], ::testing::HasSubstr("dateFrom=2025-06-02T00%3A00%3A00Z"));
    EXPECT_THAT(sent[0], ::testing::HasSubstr("dateTo=2025-06-03T00%3A00%3A00Z"));
  }
  const auto labeling = requests_to("goods-labeling");
  ASSERT_EQ(labeling.size(), 1u);
  EXPECT_THAT(labeling[0], ::testing::HasSubstr("dateFrom=2025-06-02"));
  EXPECT_THAT(labeling[0], ::testing::HasSubstr("dateTo=2025-06-02"));
}

TEST_F(ComplianceRangePass, AMeasurementInsideTheDayIsStored) {
  // The marketplace answers a measurement of 00:06 only to a window that holds it.
  script(R"({"method":"GET","role":"analytics","path":"/api/v1/analytics/warehouse-measurements",)"
         R"("query":"tab=measurement&dateFrom=2025-06-02T00%3A00%3A00Z&dateTo=2025-06-03T00%3A00%3A00Z",)"
         R"("answers":[{"body":"{\"data\":{\"reports\":[{\"nmId\":1,\"dimId\":777,\"volume\":2.5,)"
         R"(\"width\":1,\"length\":1,\"height\":1,\"photoUrls\":[],\"dt\":\"2025-06-02T00:06:00Z\"}],)"
         R"(\"totalCount\":1}}"}]})");
  ASSERT_TRUE(call("sync_data_range", sync_day).ok);
  EXPECT_EQ(rows("SELECT dim_id, dt FROM wb_warehouse_measurements WHERE dt LIKE '2025-06-02%'"),
            (std::vector<std::string>{"777|2025-06-02T00:06:00Z"}));
}

// Routes that answer the published 500 body cost the day's compliance; what the merchant reads of
// it, in the reply and the log, is the status (its "something went wrong" tells nothing more),
// never the body's JSON.
TEST_F(ComplianceRangePass, RoutesThatAnswer500ShowTheirStatusAndNoJson) {
  for (const char* path : {"/api/v1/analytics/warehouse-measurements", "/api/analytics/v1/deductions",
                           "/api/v1/analytics/goods-labeling", "/api/v1/analytics/antifraud-details"}) {
    ASSERT_TRUE(fake_->fault({.method = "GET", .role = "analytics", .path = path, .status = 500}));
  }
  const auto answer = call("sync_data_range", sync_day);
  ASSERT_TRUE(answer.ok) << answer.body;
  EXPECT_EQ(answer.body, R"("PARTIAL: Загружено не всё: штрафы и удержания за 2025-06-02")");
  EXPECT_FALSE(answer.body.contains("{")) << answer.body;
  const auto lines = log_lines();
  EXPECT_THAT(lines, ::testing::Contains("⚠️     ⚠ 🔄 Не удалось загрузить удержания: Ошибка HTTP 500"));
  EXPECT_THAT(lines, ::testing::Contains(::testing::StartsWith("ℹ️  ⚠️ Compliance sync завершён за ")));
  for (const std::string& line : lines) {
    EXPECT_FALSE(line.contains("{\"")) << line;
    EXPECT_FALSE(line.contains("Error:")) << line;
  }
}

TEST_F(ComplianceRangePass, AFailedStepGivesWarningLinesAndTheEventStillGoes) {
  script(R"({"method":"GET","role":"analytics","path":"/api/analytics/v1/deductions","answers":[{"status":400,"body":"no"}]})");
  ASSERT_TRUE(call("sync_data_range", sync_day).ok);
  const auto lines = pass_lines();
  ASSERT_GE(lines.size(), 12u);
  EXPECT_EQ(lines[10], "ℹ️  ⚠️ Compliance sync завершён за 222,0с — 5 нотификаций, 1 предупреждение");
  EXPECT_EQ(lines[11], "⚠️  ⚖️ Compliance sync завершён с 1 предупреждением");
  EXPECT_EQ(lines[12], "⚠️     ⚠ 🔄 Не удалось загрузить удержания: Ошибка HTTP 400: no");
  EXPECT_TRUE(std::ranges::none_of(lines, [](const auto& line) { return line.starts_with("✅ ⚖️ Compliance: "); }));
  EXPECT_EQ(alert_events(),
            (std::vector<std::string>{R"(compliance_critical_alerts_created {"count":2,"source":"range_sync"})"}));
}

TEST_F(ComplianceRangePass, ACancelDuringThePassEndsItThereAndLeavesTheDayOwed) {
  CancelAtFirstStepPause cancelling{clock_, *state_->sync_cancel};
  const time::ScopedClock in_use{cancelling};
  const auto answer = call("sync_data_range", sync_day);
  ASSERT_TRUE(answer.ok) << answer.body;
  EXPECT_EQ(answer.body, R"("CANCELLED")");
  // Cancelled in the pause after the measurements: no later download is asked.
  for (const char* path : {"/api/analytics/v1/deductions", "goods-labeling", "antifraud-details"}) {
    EXPECT_EQ(requests_to(path).size(), 0u) << path;
  }
  EXPECT_EQ(integer("SELECT count(*) FROM raw_index WHERE endpoint IN "
                    "('wb_penalties','wb_warehouse_measurements','wb_deductions','wb_goods_labeling','wb_antifraud_details')"),
            2);
  EXPECT_EQ(rows("SELECT status FROM sync_log"), (std::vector<std::string>{"cancelled"}));
  const auto gaps = call("get_sync_gaps");
  EXPECT_THAT(gaps.body, ::testing::HasSubstr(R"("compliance_owed_days":["2025-06-02"])"));
}

// The fake clock, but for the pauses of 70 seconds, which wait in earnest on their flag, so that a
// pass that does not hear the cancel stays in its pause; `reached` is told when the first begins.
class RealStepPauses final : public time::Clock {
 public:
  explicit RealStepPauses(time::FakeClock& clock) : clock_(clock) {}
  time::Now now() override { return clock_.now(); }
  time::MonotonicInstant monotonic_now() override { return clock_.monotonic_now(); }
  void pause(std::chrono::nanoseconds duration) override { clock_.pause(duration); }
  time::PauseEnd pause(std::chrono::nanoseconds duration, const time::CancelFlag& cancel) override {
    if (duration != 70s) return clock_.pause(duration, cancel);
    reached.set();
    return cancel.wait_for(duration) ? time::PauseEnd::cancelled : time::PauseEnd::elapsed;
  }

  time::CancelFlag reached;

 private:
  time::FakeClock& clock_;
};

TEST_F(ComplianceRangePass, ACancelInThePassesPauseEndsTheRunWithinASecond) {
  RealStepPauses pauses{clock_};
  const time::ScopedClock in_use{pauses};
  std::optional<webview::Answer> answer;
  std::thread running([&] { answer = call("sync_data_range", sync_day); });
  ASSERT_TRUE(pauses.reached.wait_for(60s));
  ASSERT_TRUE(call("cancel_sync").ok);
  const std::string cancelled = "⚠️  Синхронизация отменена пользователем (2025-06-02 — 2025-06-02)";
  const bool ended = harness_.event_sink().wait_until(
      [&](const auto& events) {
        return std::ranges::any_of(events, [&](const auto& event) {
          return event.name == "app_log" && event.payload == json::write(cancelled).value();
        });
      },
      1s);
  // A pass deaf to the cancel would sit out its pause: the stop ends it, so that the test ends.
  state_->app_stop->set();
  running.join();
  EXPECT_TRUE(ended) << "the run did not end within a second of the cancel";
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->body, R"("CANCELLED")");
  EXPECT_EQ(rows("SELECT status, message FROM sync_log"), (std::vector<std::string>{"cancelled|Отменено пользователем"}));
}

}  // namespace
}  // namespace quillon::compliance::testing
