#pragma once
// The setting of the reputation synchronisation's tests: the interval synchronisation's setting
// (migrated vault, the fake marketplace behind the token "T", a profile holding it, a fake clock at
// 2024-05-15 09:00 UTC), with the reputation run's lists, events and fake requests at hand.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/app/sync/range_test_support.h"

namespace quillon::reputation::testing {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

inline const std::string synced_stamp = "2024-05-15T09:00:00+00:00";

// The lines of the four passes and the rating step over the default fixtures.
inline const Lines default_pass_lines{
    "ℹ️  📬 Загрузка неотвеченных отзывов…",         "ℹ️  📬 Получено 3 неотвеченных отзыва",
    "ℹ️  📬 Загрузка отвеченных отзывов за 30 дней…", "ℹ️  📬 Получено 1 отвеченный отзыв",
    "ℹ️  ❓ Загрузка неотвеченных вопросов…",         "ℹ️  ❓ Получено 1 неотвеченный вопрос",
    "ℹ️  ❓ Загрузка отвеченных вопросов за 30 дней…", "ℹ️  ❓ Получено 1 отвеченный вопрос",
    "ℹ️  ⭐ Запрос рейтинга продавца…",
};

class ReputationSyncTest : public app::testing::RangeSyncTest {
 protected:
  webview::Answer sync_now() { return harness_.invoke("sync_reputation_now"); }

  // The events other than log lines, as "name payload".
  std::vector<std::string> other_events() const {
    std::vector<std::string> found;
    for (const auto& event : harness_.events()) {
      if (event.name != "app_log") found.push_back(event.name + " " + event.payload);
    }
    return found;
  }

  // The requests of the feedbacks host, as "path sorted-query-pairs".
  std::vector<std::string> feedbacks_requests() const {
    std::vector<std::string> found;
    for (const auto& request : fake_->requests()) {
      if (request.role != "feedbacks") continue;
      const std::string path = request.target.substr(0, request.target.find('?'));
      found.push_back(path + (request.query.empty() ? "" : " " + sorted_pairs(request.query)));
    }
    return found;
  }

  // A scripted answer of GET `path` for the list `is_answered` names.
  void script_list(std::string_view path, std::string_view is_answered, const std::string& answers) {
    script(std::string{R"({"method":"GET","role":"feedbacks","path":")"} + std::string{path} +
           R"(","query":"isAnswered=)" + std::string{is_answered} + R"(","answers":)" + answers + "}");
  }

  static std::string sorted_pairs(std::string_view query) {
    std::vector<std::string> pairs;
    for (std::size_t start = 0; start <= query.size();) {
      const std::size_t end = std::min(query.find('&', start), query.size());
      pairs.emplace_back(query.substr(start, end - start));
      start = end + 1;
    }
    std::ranges::sort(pairs);
    std::string joined;
    for (const auto& pair : pairs) joined += (joined.empty() ? "" : "&") + pair;
    return joined;
  }
};

}  // namespace quillon::reputation::testing
