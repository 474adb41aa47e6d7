// The factor analysis through the command table: the windows fitted to the metric table's first
// day, the factor arithmetic, the answers when nothing can be compared, and the errors in order.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "app/analytics/store/normalized_metrics.h"
#include "tests/app/analytics/commands/command_answer.h"
#include "tests/app/commands/command_test_support.h"

namespace quillon::analytics {
namespace {

using test::column;
using test::elements;
using test::member;
using test::parsed;
using test::text_of;

// The text leaves the object open, without its closing brace, so that request can add more members
// before it closes it. Both windows hold seven days, and the curr one starts the day after the
// prev one ends.
constexpr std::string_view week_pair =
    R"({"currFrom":"2024-03-08","currTo":"2024-03-14","prevFrom":"2024-03-01","prevTo":"2024-03-07")";

// Whatever is passed in `more` must bring its own leading comma, as in `,"skuId":5`. The last `}}`
// in the format is an escaped brace and writes the single one that closes the object.
std::string request(std::string_view more = "") { return fmt::format("{}{}}}", week_pair, more); }

// Tests store rows with metric and then ask for the answer with analysis. Only the earliest stored
// date decides how far the windows can reach, so many tests store one early row just to keep them
// whole.
class FactorAnalysisTest : public app::test::CommandTest {
 protected:
  // Through the store, which keeps the metric sums with the row.
  void metric(std::string_view date, int product, std::string_view key, double value) {
    // The span views this local row, which outlives the call. A failed ASSERT leaves only this
    // helper, not the test that called it, so the test goes on without the row.
    const market::NormalizedMetricRow row{std::string(date), product, "", std::string(key), value, "руб", "calc"};
    ASSERT_TRUE(insert_normalized_metric(db(), std::span(&row, 1)));
  }
  // The default request is built anew for each call, and its temporary string lives until the call
  // ends, so the view onto it stays valid.
  std::string analysis(std::string_view arguments = request()) { return ok("compute_factor_analysis", arguments); }
};

// The five breakdown rows of an answer where nothing could be compared.
std::string zero_breakdown() {
  // `field` names the row inside the breakdown object, while `key` is the longer name repeated
  // within the row itself.
  struct Part {
    std::string_view field, key, label, direction;
  };
  std::string parts;
  // The result is compared as text, so the order of this list is part of what the tests expect.
  // Only the reward row is an income.
  for (const Part& part : {Part{"vw", "commission_vw", "Вознаграждение ВВ", "expense"},
                           Part{"vw_nds", "commission_vw_nds", "НДС с комиссии", "expense"},
                           Part{"acquiring", "commission_acquiring", "Эквайринг", "expense"},
                           Part{"reward", "commission_reward", "Возмещение ПВЗ", "income"},
                           Part{"other", "commission_other", "Прочие удержания", "expense"}}) {
    // The comma is chosen while `parts` is still without the new row, so the first row gets none.
    // Doubled braces come out as single ones.
    parts += fmt::format(
        R"({}"{}":{{"key":"{}","label":"{}","prev_value":0.0,"curr_value":0.0,"delta":0.0,"delta_pct":null,)"
        R"("direction":"{}","contribution_to_profit":0.0}})",
        parts.empty() ? "" : ",", part.field, part.key, part.label, part.direction);
  }
  return "{" + parts + "}";
}

TEST_F(FactorAnalysisTest, FullWindowsGiveTheElevenFactorsInOrder) {
  // The January row puts the first stored day before both windows, so nothing is shortened. The
  // other two rows give each window data of its own, and with no net profit metric stored the
  // three profit figures stay 0.0.
  metric("2024-01-01", 7, "хранение_руб", 1);
  metric("2024-03-02", 7, "хранение_руб", 1);
  metric("2024-03-09", 7, "хранение_руб", 1);
  // SQLite counts every row changed since the connection opened, so the count is taken after the
  // inserts. An equal count after the command shows that it wrote nothing through this connection.
  const auto changes_before = integer("SELECT total_changes()");
  const auto answer = analysis();
  EXPECT_EQ(integer("SELECT total_changes()"), changes_before);
  const auto value = parsed(answer);
  EXPECT_TRUE(answer.starts_with(R"({"curr_period":["2024-03-08","2024-03-14"],"prev_period":["2024-03-01","2024-03-07"],)"
                                 R"("prev_net_profit":0.0,"curr_net_profit":0.0,"delta_net_profit":0.0,"factors":[{"key":"revenue",)"))
      << answer;
  // Each entry joins the three members with a slash, and comparing whole vectors fixes the number
  // and order of the factors as well as their labels.
  EXPECT_EQ(column(member(value, "factors"), {"key", "label", "direction"}),
            (std::vector<std::string>{"revenue/Выручка/income", "commission/Комиссия WB/expense",
                                      "logistics/Логистика/expense", "storage/Хранение/expense",
                                      "acceptance/Приёмка/expense", "deduction/Удержания/expense",
                                      "penalty/Штрафы/expense", "compensation/Компенсации/income",
                                      "ads/Реклама/expense", "cogs/Себестоимость/expense", "tax/Налог/expense"}));
  EXPECT_TRUE(answer.ends_with(
      R"("data_quality":{"prev_has_data":true,"curr_has_data":true,"was_truncated":false,"requested_duration_days":7,)"
      R"("effective_duration_days":7,"min_date_in_db":"2024-01-01","warning":null}})"))
      << answer;
}

// The days missing at the start of the prev window are also taken from the start of the curr one,
// so both keep the same length. With data from 03-05, four of the seven days are missing: prev
// becomes 03-05..03-07, and curr starts at 03-08 plus four days, 03-12.
TEST_F(FactorAnalysisTest, APrevWindowBeforeTheFirstDayIsShortenedWithTheCurrWindow) {
  struct Case {
    std::string_view first_day;
    std::string_view curr_period;
    std::string_view prev_period;
    int effective_days;
    bool truncated;
    std::string_view warning;
  };
  // The second case leaves the shortest window that can still be compared, one day, and also
  // covers the singular word forms of the warning. In the third the first stored day is exactly
  // the start of prev, which cuts nothing and gives no warning.
  const Case cases[] = {
      {"2024-03-05", R"(["2024-03-12","2024-03-14"])", R"(["2024-03-05","2024-03-07"])", 3, true,
       R"("Данные обрезаны: запрошено 7 дней, доступно 3. Сравниваются последние 3 дня curr-периода с первыми 3 днями prev-периода.")"},
      {"2024-03-07", R"(["2024-03-14","2024-03-14"])", R"(["2024-03-07","2024-03-07"])", 1, true,
       R"("Данные обрезаны: запрошено 7 дней, доступно 1. Сравниваются последние 1 день curr-периода с первыми 1 днём prev-периода.")"},
      {"2024-03-01", R"(["2024-03-08","2024-03-14"])", R"(["2024-03-01","2024-03-07"])", 7, false, "null"},
  };
  for (const Case& c : cases) {
    // Without this the 03-05 row of the first case would remain the earliest one, and the second
    // case would still be fitted to it.
    run("DELETE FROM normalized_metrics");
    metric(c.first_day, 5, "выкупы_руб", 100);
    const auto answer = parsed(analysis());
    const auto& quality = member(answer, "data_quality");
    EXPECT_EQ(text_of(member(answer, "curr_period")), c.curr_period) << c.first_day;
    EXPECT_EQ(text_of(member(answer, "prev_period")), c.prev_period) << c.first_day;
    EXPECT_EQ(text_of(member(quality, "effective_duration_days")), std::to_string(c.effective_days)) << c.first_day;
    EXPECT_EQ(text_of(member(quality, "requested_duration_days")), "7");
    EXPECT_EQ(text_of(member(quality, "was_truncated")), c.truncated ? "true" : "false") << c.first_day;
    // Writing the value back to JSON keeps the quotes of a string, so a null warning can't be
    // confused with text. A failed write becomes an empty string, which matches no case.
    EXPECT_EQ(json::write(member(quality, "warning")).value_or(""), c.warning) << c.first_day;
    EXPECT_EQ(text_of(member(quality, "prev_has_data")), "true") << c.first_day;
    // The factors without any stored row are still listed, so the count doesn't depend on the
    // data.
    EXPECT_EQ(member(answer, "factors").get_if<json::Value::Array>()->size(), 11u);
  }
}

TEST_F(FactorAnalysisTest, APrevWindowWhollyBeforeTheDataComparesNothing) {
  // This is one day after prev ends, the first date at which no prev day is left. The row lies
  // inside the curr window, yet its 100 appears nowhere: without a prev side nothing is summed,
  // `curr_has_data` is false too, and the periods are answered as they were asked for.
  metric("2024-03-08", 5, "выкупы_руб", 100);
  EXPECT_EQ(analysis(),
            R"({"curr_period":["2024-03-08","2024-03-14"],"prev_period":["2024-03-01","2024-03-07"],)"
            R"("prev_net_profit":0.0,"curr_net_profit":0.0,"delta_net_profit":0.0,"factors":[],)"
            R"("commission_breakdown":)" +
                zero_breakdown() +
                R"(,"data_quality":{"prev_has_data":false,"curr_has_data":false,"was_truncated":true,)"
                R"("requested_duration_days":7,"effective_duration_days":0,"min_date_in_db":"2024-03-08",)"
                R"("warning":"Prev-период полностью вне диапазона БД (min_date = 2024-03-08). Недостаточно данных для сравнения."}})");
}

// Unlike a prev window that lies before the data, an empty table doesn't count as truncation:
// `was_truncated` is false, the first day is an empty string and the warning is a different one.
TEST_F(FactorAnalysisTest, AnEmptyTableComparesNothing) {
  const auto answer = analysis();
  EXPECT_NE(answer.find(R"("factors":[],"commission_breakdown":)" + zero_breakdown()), std::string::npos) << answer;
  EXPECT_TRUE(answer.ends_with(
      R"("data_quality":{"prev_has_data":false,"curr_has_data":false,"was_truncated":false,"requested_duration_days":7,)"
      R"("effective_duration_days":0,"min_date_in_db":"","warning":"База данных пустая — нет данных для факторного анализа"}})"))
      << answer;
}

// Prev window 03-01..03-07 and curr window 03-08..03-14, with rows of product 5 and of the account.
class FactorArithmeticTest : public FactorAnalysisTest {
 protected:
  // The January row only keeps the windows whole; its 1 lies outside both, so storage stays 0.0.
  // Rows of product 0 belong to the account and count when no product is asked for: commission is
  // 600 + 400 = 1000 in prev and 700 + 500 = 1200 in curr.
  FactorArithmeticTest() {
    metric("2024-01-01", 7, "хранение_руб", 1);
    metric("2024-03-01", 5, "комиссия_факт_руб", 600);
    metric("2024-03-02", 0, "комиссия_факт_руб", 400);
    metric("2024-03-08", 5, "комиссия_факт_руб", 700);
    metric("2024-03-09", 0, "комиссия_факт_руб", 500);
    // These small values sit on the two sides of the limit for a percentage. A prev value of 0.005
    // is treated like zero and gives null, while 0.01 is enough and gives 100.0.
    metric("2024-03-01", 5, "выкупы_руб", 0.005);
    metric("2024-03-08", 5, "выкупы_руб", 1);
    metric("2024-03-01", 5, "компенсации_руб", 0.01);
    metric("2024-03-08", 5, "компенсации_руб", 0.02);
    metric("2024-03-03", 5, "возмещение_пвз_руб", 10);
    metric("2024-03-10", 5, "возмещение_пвз_руб", 30);
    metric("2024-03-12", 5, "логистика_общая_руб", 50);
    // Net profit is read from its own metric and isn't derived from the factors. Here it rises by
    // 300 although the contributions add up to a loss.
    metric("2024-03-04", 0, "чистая_прибыль_руб", 500);
    metric("2024-03-11", 0, "чистая_прибыль_руб", 800);
  }

  // key/prev/curr/delta/delta_pct/contribution of each factor, then of each breakdown row.
  std::vector<std::string> figures(std::string_view arguments) {
    // The order of the result matters to callers that index it: factors at 0 to 10, breakdown rows
    // at 11 to 15, then the three profit lines, with `delta_net_profit` last.
    const auto answer = parsed(analysis(arguments));
    const std::vector<std::string_view> keys = {"key", "prev_value", "curr_value", "delta", "delta_pct",
                                                "contribution_to_profit"};
    auto rows = column(member(answer, "factors"), keys);
    for (std::string_view part : {"vw", "vw_nds", "acquiring", "reward", "other"}) {
      rows.push_back(test::fields_of(member(member(answer, "commission_breakdown"), part), keys));
    }
    for (std::string_view key : {"prev_net_profit", "curr_net_profit", "delta_net_profit"}) {
      rows.push_back(fmt::format("{}={}", key, text_of(member(answer, key))));
    }
    return rows;
  }
};

TEST_F(FactorArithmeticTest, EachFactorIsTheChangeOfItsMetricsSumAndItsEffectOnProfit) {
  const auto answer = analysis();
  // The exact text of one factor covers its member order, label and direction, which figures
  // leaves out. The percentage is 200 / 1000 * 100 = 20, and because commission is an expense its
  // growth lowers profit by the same 200.
  EXPECT_NE(answer.find(R"({"key":"commission","label":"Комиссия WB","prev_value":1000.0,"curr_value":1200.0,)"
                        R"("delta":200.0,"delta_pct":20.0,"direction":"expense","contribution_to_profit":-200.0})"),
            std::string::npos)
      << answer;
  // An income keeps the sign of its delta in the contribution and an expense reverses it.
  // Logistics grows from 0 to 50, so it has no percentage but still costs 50; the reward row grows
  // from 10 to 30, which is 200 percent and adds 20.
  EXPECT_EQ(figures(request()), (std::vector<std::string>{
                                    "revenue/0.005/1.0/0.995/null/0.995",
                                    "commission/1000.0/1200.0/200.0/20.0/-200.0",
                                    "logistics/0.0/50.0/50.0/null/-50.0",
                                    "storage/0.0/0.0/0.0/null/0.0",
                                    "acceptance/0.0/0.0/0.0/null/0.0",
                                    "deduction/0.0/0.0/0.0/null/0.0",
                                    "penalty/0.0/0.0/0.0/null/0.0",
                                    "compensation/0.01/0.02/0.01/100.0/0.01",
                                    "ads/0.0/0.0/0.0/null/0.0",
                                    "cogs/0.0/0.0/0.0/null/0.0",
                                    "tax/0.0/0.0/0.0/null/0.0",
                                    "commission_vw/0.0/0.0/0.0/null/0.0",
                                    "commission_vw_nds/0.0/0.0/0.0/null/0.0",
                                    "commission_acquiring/0.0/0.0/0.0/null/0.0",
                                    "commission_reward/10.0/30.0/20.0/200.0/20.0",
                                    "commission_other/0.0/0.0/0.0/null/0.0",
                                    "prev_net_profit=500.0",
                                    "curr_net_profit=800.0",
                                    "delta_net_profit=300.0",
                                }));
}

TEST_F(FactorArithmeticTest, ASkuSumsOnlyThatProductsRows) {
  // The account's 400 and 500 drop out, which leaves 600 and 700, and 100 / 600 gives the long
  // fraction. The net profit rows belong to the account alone, so their change is 0.0 for this
  // product. A null product means the same as none.
  const auto figures_of_5 = figures(request(R"(,"skuId":5)"));
  EXPECT_EQ(figures_of_5[1], "commission/600.0/700.0/100.0/16.666666666666664/-100.0");
  EXPECT_EQ(figures_of_5.back(), "delta_net_profit=0.0");
  EXPECT_EQ(figures(request(R"(,"skuId":null)")), figures(request()));
}

// The windows' former sums, over every row of each window, kept as the oracle of the kept sums.
std::map<std::string, double> summed_row_by_row(db::Database& database, std::string_view from, std::string_view to,
                                                std::optional<std::int64_t> sku) {
  // A metric without rows gets no entry here, so callers must read a missing one as zero. The
  // function returns a value and can't use ASSERT, hence the separate check before the rows are
  // dereferenced.
  std::map<std::string, double> sums;
  auto rows = list_normalized_metrics(database, from, to, sku);
  EXPECT_TRUE(rows);
  if (rows) {
    for (const market::NormalizedMetricRow& row : *rows) sums[row.metric] += row.value;
  }
  return sums;
}

// Three months of eight products and the account, every factor's metric with values of many
// sizes: months, weeks that cut them, and one product, each the sum of its rows.
TEST_F(FactorAnalysisTest, EachWindowsFactorsEqualTheSumsOfItsRows) {
  std::vector<market::NormalizedMetricRow> rows;
  const char* metrics[] = {"выкупы_руб", "комиссия_факт_руб", "логистика_общая_руб", "хранение_руб", "штрафы_руб",
                           "затраты_рекламу_руб", "чистая_прибыль_руб", "эквайринг_руб", "возмещение_пвз_руб",
                           "себестоимость_товара_руб", "налог_руб"};
  // Each run of 31 numbers is one month: day 0 is 01-01, day 59 is 02-29, day 62 is 03-01 and day
  // 99 is 04-07.
  for (int day = 0; day < 100; ++day) {
    const std::string date = fmt::format("2024-{:02}-{:02}", 1 + day / 31, 1 + day % 31);
    if (day / 31 == 1 && day % 31 >= 29) continue;  // no 30th or 31st of February
    for (int product = 0; product <= 8; ++product) {
      for (int at = 0; at < 11; ++at) {
        // Leaving out every combination whose sum divides by four makes gaps, so no metric has a
        // row for each product on each day.
        if ((day + product + at) % 4 == 0) continue;
        // The remainder lies between 0 and 996, and the factor is either tiny or large, so the
        // sums mix negative amounts near -40 with amounts in the thousands. Day 0, product 1,
        // metric 0 gives 11 * 0.01 - 40 = -39.89.
        const double value = ((day * 37 + product * 11 + at * 5) % 997) * (at % 3 == 0 ? 0.01 : 13.7) - 40;
        rows.push_back({date, product, "", metrics[at], value, "руб", "calc"});
      }
    }
  }
  ASSERT_TRUE(insert_normalized_metric(db(), rows));
  // The two windows of a pair must have equal length or the command refuses them: 29 days each in
  // the first and last, 27 in the second, 7 in the third. None starts before 01-01, the first
  // stored day, so none is shortened and the oracle can sum the same dates.
  const struct {
    std::string_view prev_from, prev_to, curr_from, curr_to;
    std::optional<std::int64_t> sku;
  } windows[] = {
      {"2024-02-01", "2024-02-29", "2024-03-01", "2024-03-29", std::nullopt},
      {"2024-01-10", "2024-02-05", "2024-02-06", "2024-03-03", std::nullopt},
      {"2024-01-01", "2024-01-07", "2024-01-08", "2024-01-14", std::nullopt},
      {"2024-02-01", "2024-02-29", "2024-03-01", "2024-03-29", 3},
  };
  for (const auto& w : windows) {
    const std::string arguments =
        fmt::format(R"({{"currFrom":"{}","currTo":"{}","prevFrom":"{}","prevTo":"{}"{}}})", w.curr_from, w.curr_to,
                    w.prev_from, w.prev_to, w.sku ? fmt::format(R"(,"skuId":{})", *w.sku) : "");
    SCOPED_TRACE(arguments);
    const auto answer = parsed(analysis(arguments));
    const auto prev = summed_row_by_row(db(), w.prev_from, w.prev_to, w.sku);
    const auto curr = summed_row_by_row(db(), w.curr_from, w.curr_to, w.sku);
    // The tolerance grows with the amount, because adding the same numbers in another order
    // changes the last digits. A sum of 100000 may differ by 0.0001, and sums below 1 by 1e-9.
    const auto near = [](const json::Value& value, double expected) {
      EXPECT_NEAR(std::stod(text_of(value)), expected, 1e-9 * std::max(1.0, std::abs(expected)));
    };
    const auto total = [](const std::map<std::string, double>& sums, const char* metric) {
      const auto found = sums.find(metric);
      return found == sums.end() ? 0.0 : found->second;
    };
    const auto factors = elements(member(answer, "factors"));
    ASSERT_EQ(factors.size(), 11u);
    near(member(answer, "prev_net_profit"), total(prev, "чистая_прибыль_руб"));
    near(member(answer, "curr_net_profit"), total(curr, "чистая_прибыль_руб"));
    // The three factors not named here have no rows in this test, so they are covered only by the
    // count of eleven.
    const std::pair<std::string_view, const char*> factor_metrics[] = {
        {"revenue", "выкупы_руб"}, {"commission", "комиссия_факт_руб"}, {"logistics", "логистика_общая_руб"},
        {"storage", "хранение_руб"}, {"penalty", "штрафы_руб"}, {"ads", "затраты_рекламу_руб"},
        {"cogs", "себестоимость_товара_руб"}, {"tax", "налог_руб"}};
    for (const json::Value& factor : factors) {
      for (const auto& [key, metric] : factor_metrics) {
        if (text_of(member(factor, "key")) != key) continue;
        SCOPED_TRACE(key);
        near(member(factor, "prev_value"), total(prev, metric));
        near(member(factor, "curr_value"), total(curr, metric));
      }
    }
    const auto& breakdown = member(answer, "commission_breakdown");
    near(member(member(breakdown, "acquiring"), "curr_value"), total(curr, "эквайринг_руб"));
    near(member(member(breakdown, "reward"), "prev_value"), total(prev, "возмещение_пвз_руб"));
  }
}

TEST_F(FactorAnalysisTest, ErrorsComeInTheirOrderAndWriteNothing) {
  metric("2024-01-01", 7, "хранение_руб", 1);
  struct Case {
    std::string_view arguments;
    std::string_view error_start;
  };
  // Several cases hold more than one error, and the expected text shows which is found first: in
  // the first all four dates are bad and `curr_from` is named, in the fourth both windows are
  // reversed and curr is named. Lengths count both end days, so 03-07..03-14 is 8 days. A day
  // written with one digit is refused.
  const Case cases[] = {
      {R"({"currFrom":"x","currTo":"y","prevFrom":"x","prevTo":"y"})",
       "Неверная дата curr_from: input contains invalid characters"},
      {R"({"currFrom":"2024-03-08","currTo":"2024-03-32","prevFrom":"x","prevTo":"y"})",
       "Неверная дата curr_to: input is out of range"},
      {R"({"currFrom":"2024-03-08","currTo":"2024-03-14","prevFrom":"2024-03-01","prevTo":"2024-03-7"})",
       "Неверная дата prev_to: "},
      {R"({"currFrom":"2024-03-14","currTo":"2024-03-08","prevFrom":"2024-03-07","prevTo":"2024-03-01"})",
       "curr_from должен быть ≤ curr_to"},
      {R"({"currFrom":"2024-03-08","currTo":"2024-03-14","prevFrom":"2024-03-07","prevTo":"2024-03-01"})",
       "prev_from должен быть ≤ prev_to"},
      {R"({"currFrom":"2024-03-07","currTo":"2024-03-14","prevFrom":"2024-03-01","prevTo":"2024-03-07"})",
       "Длительность curr (8 дней) и prev (7 дней) должна совпадать"},
      {R"({"currFrom":"2024-03-14","currTo":"2024-03-14","prevFrom":"2024-03-01","prevTo":"2024-03-02"})",
       "Длительность curr (1 день) и prev (2 дня) должна совпадать"},
      {R"({"currFrom":"2024-03-08","currTo":"2024-03-14","prevFrom":"2024-03-01"})",
       "invalid args `prevTo` for command `compute_factor_analysis`: command compute_factor_analysis missing "
       "required key prevTo"},
      {R"({"currFrom":"2024-03-08","currTo":"2024-03-14","prevFrom":"2024-03-01","prevTo":"2024-03-07","skuId":"5"})",
       "invalid args `skuId` for command `compute_factor_analysis`: "},
  };
  const auto changes_before = integer("SELECT total_changes()");
  for (const Case& c : cases) {
    const auto error = refused("compute_factor_analysis", c.arguments);
    EXPECT_TRUE(error.starts_with(c.error_start)) << c.arguments << ": " << error;
  }
  EXPECT_EQ(integer("SELECT total_changes()"), changes_before);
}

TEST_F(FactorAnalysisTest, AStoredFirstDayThatIsNoDayAndAMissingTableAreErrors) {
  // The store accepts this date as plain text, so the error only appears when the command reads
  // the first day. The table is dropped last because the first check needs its row.
  metric("2024-3-1", 7, "хранение_руб", 1);
  EXPECT_TRUE(refused("compute_factor_analysis", request()).starts_with("Неверный min_date в БД: "));
  run("DROP TABLE normalized_metrics");
  EXPECT_EQ(refused("compute_factor_analysis", request()),
            "Ошибка чтения диапазона БД: no such table: normalized_metrics");
}

}  // namespace
}  // namespace quillon::analytics
