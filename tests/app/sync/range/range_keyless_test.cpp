// A one-day interval run with «Дозорник» and the reputation pass on, against answers holding the odd
// records the published schemas allow: what has its key is stored, what lacks it is counted in one
// warning line, and the run owes the day nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/records/sync_gaps.h"
#include "core/json/json.h"
#include "tests/app/sync/range_test_support.h"

namespace quillon::app::testing {
namespace {

constexpr std::string_view day = "2024-05-14";

// A review whose photo lacks its small size, one whose answer lacks its text, one whose text was cut
// inside an emoji (a lone surrogate escape), and one without its id.
constexpr std::string_view odd_reviews =
    R"({"data":{"feedbacks":[)"
    R"({"id":"no-mini","productValuation":5,"createdDate":"2024-05-14T10:00:00Z","productDetails":{"nmId":1},)"
    R"("photoLinks":[{"fullSize":"https://feedback.example/fs.jpg"}]},)"
    R"({"id":"no-answer-text","productValuation":4,"createdDate":"2024-05-14T11:00:00Z","productDetails":{"nmId":1},)"
    R"("answer":{"state":"wbRu"}},)"
    R"({"id":"cut-emoji","productValuation":5,"createdDate":"2024-05-14T12:00:00Z","productDetails":{"nmId":1},)"
    R"("text":"Отлично \ud83d"},)"
    R"({"productValuation":5,"createdDate":"2024-05-14T13:00:00Z","productDetails":{"nmId":1}}]}})";

// A deduction with its product and one without.
constexpr std::string_view odd_deductions =
    R"({"data":{"reports":[{"dtBonus":"2024-05-14T10:00:00Z","nmId":1,"oldShkId":1,"newShkId":2,"bonusSumm":5},)"
    R"({"dtBonus":"2024-05-14T10:00:00Z","oldShkId":3,"newShkId":4,"bonusSumm":6}],"total":2}})";

// A penalty without its amount.
constexpr std::string_view odd_penalties =
    R"({"data":{"reports":[{"nmId":1,"dimId":11,"dtBonus":"2024-05-14T00:00:00Z"}],"totalCount":1}})";

class RangeKeyless : public RangeSyncTest {
 protected:
  void answer(std::string_view method, std::string_view role, std::string_view path, std::string_view query,
              std::string_view body) {
    const std::string query_part = query.empty() ? "" : R"(,"query":")" + std::string(query) + "\"";
    script(R"({"method":")" + std::string(method) + R"(","role":")" + std::string(role) + R"(","path":")" +
           std::string(path) + "\"" + query_part + R"(,"answers":[{"body":)" + json::write(std::string(body)).value() +
           "}]}");
  }
};

TEST_F(RangeKeyless, ARunStoresWhatHasItsKeyCountsTheRestAndOwesTheDayNothing) {
  answer("GET", "feedbacks", "/api/v1/feedbacks", "isAnswered=false", odd_reviews);
  answer("GET", "analytics", "/api/analytics/v1/deductions", "", odd_deductions);
  answer("GET", "analytics", "/api/v1/analytics/warehouse-measurements", "tab=penalty", odd_penalties);

  const auto answer = sync(day, day, R"({"load_compliance":true,"load_reputation":true})");
  ASSERT_TRUE(answer.ok) << answer.body;
  EXPECT_EQ(answer.body, "\"OK\"");
  EXPECT_EQ(rows("SELECT status FROM sync_log"), std::vector<std::string>{"success"});

  EXPECT_EQ(rows("SELECT id, photo_links_json, answer_text, answer_state, text FROM wb_reviews "
                 "WHERE id IN ('no-mini', 'no-answer-text', 'cut-emoji') ORDER BY id"),
            (std::vector<std::string>{"cut-emoji|NULL|NULL|NULL|Отлично \xEF\xBF\xBD",
                                      "no-answer-text|NULL|NULL|wbRu|NULL",
                                      R"(no-mini|[{"fullSize":"https://feedback.example/fs.jpg","miniSize":""}]|NULL|NULL|NULL)"}));
  EXPECT_EQ(integer("SELECT count(*) FROM wb_reviews WHERE id = ''"), 0);
  EXPECT_EQ(rows("SELECT nm_id, bonus_summ FROM wb_deductions"), std::vector<std::string>{"1|5"});
  EXPECT_EQ(rows("SELECT dim_id, penalty_amount FROM wb_penalties"), std::vector<std::string>{"11|0"});

  const auto lines = log_lines();
  const auto counts_left_out = [](const std::string& line) { return line.contains(" без ") && line.contains("пропущено: "); };
  EXPECT_EQ(std::ranges::count_if(lines, counts_left_out), 1);
  const auto warning = std::ranges::find_if(lines, counts_left_out);
  ASSERT_NE(warning, lines.end());
  EXPECT_TRUE(warning->contains("удержаний без nmId пропущено: 1")) << *warning;
  EXPECT_TRUE(warning->contains("отзывов без id пропущено: 1")) << *warning;

  const auto gaps = harness_.invoke("get_sync_gaps");
  ASSERT_TRUE(gaps.ok) << gaps.body;
  const auto ranges = json::read<SyncGaps>(gaps.body, json::Use::stored_data).value().ranges;
  EXPECT_TRUE(std::ranges::none_of(ranges, [](const DayRange& range) { return range.first <= day && day <= range.second; }))
      << gaps.body;
}

}  // namespace
}  // namespace quillon::app::testing
