// The interval synchronisation's advertising statistics against the campaign count's answers: a
// seller without campaigns, a well-formed count that is not the record (asked once, its loss
// naming the field) and a count cut short (asked again as a transport failure).

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "core/json/json.h"
#include "tests/app/sync/range_test_support.h"

namespace quillon::app::testing {
namespace {

constexpr std::string_view count_path = "/adv/v1/promotion/count";

struct CountCase {
  std::string name;
  std::optional<std::string> body;   // the count's answer, every time it is asked
  std::optional<std::string> fault;  // or a fault on the published answer
  std::string reply;
  std::size_t count_requests;
  std::optional<std::string> loss_line;  // the run's loss line of the advertising statistics, or its warning
};

const std::vector<CountCase>& count_cases() {
  static const std::vector<CountCase> cases{
      {"a seller without campaigns", R"({"adverts":null,"all":0})", {}, "\"OK\"", 1, {}},
      {"a count given as text", R"({"adverts":[],"all":"x"})", {},
       "\"PARTIAL: Загружено не всё: рекламная статистика за 2024-05-14\"", 1,
       "⚠️  Не загружено: рекламная статистика за 2024-05-14: Ошибка парсинга данных: all: ожидалось "
       "число (invalid type: string \"x\", expected"},
      // A group that does not read costs itself alone, named by its type; no loss.
      {"a group's count given as text", R"({"adverts":[{"type":8,"count":"x"}],"all":1})", {}, "\"OK\"", 1,
       "⚠️  нечитаемых групп кампаний пропущено: 1 (группа кампаний типа 8: поле count — ожидалось число)"},
      {"a count cut short", {}, R"("cut_to":10)", "\"PARTIAL: Загружено не всё: рекламная статистика за 2024-05-14\"",
       4, "⚠️  Не загружено: рекламная статистика за 2024-05-14: Ошибка при создании HTTP клиента: EOF while parsing"},
  };
  return cases;
}

class RangeAdvertising : public RangeSyncTest, public ::testing::WithParamInterface<CountCase> {};

INSTANTIATE_TEST_SUITE_P(CountAnswers, RangeAdvertising, ::testing::ValuesIn(count_cases()), [](const auto& info) {
  std::string name;
  for (const char c : info.param.name) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
});

TEST_P(RangeAdvertising, TheCampaignCountsAnswerDecidesWhatIsAskedAgainAndWhatIsLost) {
  const CountCase& c = GetParam();
  if (c.body) {
    script(R"({"method":"GET","role":"advert","path":"/adv/v1/promotion/count","answers":[{"body":)" +
           json::write(*c.body).value() + R"(,"repeat":10}]})");
  } else {
    fault(R"({"method":"GET","role":"advert","path":"/adv/v1/promotion/count",)" + *c.fault + "}");
  }
  EXPECT_EQ(sync("2024-05-14", "2024-05-14").body, c.reply);
  EXPECT_EQ(requests_to(count_path).size(), c.count_requests);
  const auto lines = log_lines();
  if (c.loss_line) {
    EXPECT_EQ(std::ranges::count_if(lines, [&](const std::string& line) { return line.starts_with(*c.loss_line); }), 1)
        << *c.loss_line << "\n" << fmt::format("{}", fmt::join(lines, "\n"));
  } else {
    EXPECT_TRUE(std::ranges::none_of(lines, [](const std::string& line) {
      return line.contains("рекламная статистика") || line.contains("Рекламная статистика");
    }));
    EXPECT_TRUE(requests_to("/adv/v3/fullstats").empty());
  }
}

}  // namespace
}  // namespace quillon::app::testing
