// The reputation pass of a single-day interval synchronisation: the same run as the command's,
// then the pass's own closing line and its "range_sync" event; a warning changes the closing line.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/app/reputation/reputation_sync_test_support.h"

namespace quillon::reputation::testing {
namespace {

// Runs the interval synchronisation over one day with the reputation load switched on and checks
// what the reputation pass leaves behind. Each test first calls sync_one_day, because the log
// lines and the fake marketplace's requests it then inspects are those of that run. The log is cut
// down to the pass's own part, and the requests to those that are not answers to reviews.
const std::string pass_announced = "ℹ️  📬 Загрузка отзывов / вопросов / рейтинга...";

class ReputationRangePass : public ReputationSyncTest {
 protected:
  webview::Answer sync_one_day() { return sync("2024-05-14", "2024-05-14", R"({"load_reputation":true})"); }

  // The pass's lines: from its announcement on, up to its closing line.
  Lines pass_lines() const {
    // The announcement itself is left out and the closing line is kept. Without an announcement
    // the result is empty; without a closing line it runs to the end of the log.
    const auto lines = log_lines();
    auto start = std::ranges::find(lines, pass_announced);
    if (start == lines.end()) return {};
    const auto end = std::find_if(std::next(start), lines.end(), [](const std::string& line) {
      return line.starts_with("✅ 📬 Reputation:") || line.starts_with("⚠️  📬 Reputation sync");
    });
    return Lines(std::next(start), end == lines.end() ? end : std::next(end));
  }

  std::vector<std::string> reputation_requests() const {
    std::vector<std::string> found = feedbacks_requests();
    std::erase_if(found, [](const std::string& request) { return request.find("/feedbacks/answer") != std::string::npos; });
    return found;
  }
};

TEST_F(ReputationRangePass, ADayRunsTheReputationSyncWithItsOwnClosingLine) {
  const auto answer = sync_one_day();
  ASSERT_TRUE(answer.ok) << answer.body;
  Lines expected = default_pass_lines;
  expected.push_back("ℹ️  ✅ Reputation sync завершён за 4,0с — 2 нотификации (1 критичная), 0 предупреждений");
  expected.push_back("✅ 📬 Reputation: 2 нотификации создано (engine: 1 suggested / 2 manual)");
  EXPECT_EQ(pass_lines(), expected);
  const auto sent = reputation_requests();
  ASSERT_EQ(sent.size(), 5u);
  // Query pairs arrive sorted by name, so a date bound would come before isAnswered. The
  // unanswered lists start with isAnswered and thus carry no dateFrom, while the answered ones do.
  EXPECT_THAT(sent[0], ::testing::StartsWith("/feedbacks/api/v1/feedbacks isAnswered=false&"));
  EXPECT_THAT(sent[1], ::testing::StartsWith("/feedbacks/api/v1/feedbacks dateFrom="));
  EXPECT_THAT(sent[2], ::testing::StartsWith("/feedbacks/api/v1/questions isAnswered=false&"));
  EXPECT_THAT(sent[3], ::testing::StartsWith("/feedbacks/api/v1/questions dateFrom="));
  EXPECT_EQ(sent[4], "/feedbacks/api/common/v1/rating");
  std::vector<std::string> alerts = other_events();
  std::erase_if(alerts, [](const std::string& event) { return !event.starts_with("reputation_critical_alerts_created"); });
  EXPECT_EQ(alerts, (std::vector<std::string>{R"(reputation_critical_alerts_created {"count":1,"source":"range_sync"})"}));
  EXPECT_EQ(integer("SELECT count(*) FROM wb_reviews"), 4);
}

TEST_F(ReputationRangePass, AWarningEndsThePassWithItsCount) {
  // A refused rating request is only a warning: the command still answers ok and both
  // notifications are still made.
  script(R"({"method":"GET","role":"feedbacks","path":"/api/common/v1/rating","answers":[{"status":403}]})");
  const auto answer = sync_one_day();
  ASSERT_TRUE(answer.ok) << answer.body;
  const auto lines = pass_lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "⚠️  📬 Reputation sync завершён с 1 предупреждением");
  EXPECT_EQ(lines[lines.size() - 2],
            "ℹ️  ⚠️ Reputation sync завершён за 4,0с — 2 нотификации (1 критичная), 1 предупреждение");
}

}  // namespace
}  // namespace quillon::reputation::testing
