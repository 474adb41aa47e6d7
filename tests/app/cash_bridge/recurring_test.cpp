// The recurring-outflow detector: a whole ledger through `detect_recurring_now`, and the grouping,
// cadence, confidence and class rules as a table of small payment series.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/cash_bridge/recurring.h"
#include "core/json/json.h"
#include "tests/app/commands/command_test_support.h"

namespace quillon::cash_bridge {
namespace {

using namespace std::chrono;

using RecurringDetection = app::test::CommandTest;

// Checks how repeated payments turn into candidates with a label, amount, cadence, class and
// confidence. The first test saves transactions by command and reads the detector's JSON answer;
// the others feed rows straight to the detector. Rows are grouped by name, the day gaps within a
// group decide the cadence, and group size and gap regularity set the confidence. The helpers
// below build dated outflows from day offsets, so a case is mostly a list of offsets.
TEST_F(RecurringDetection, MonthlyRentInOneCategoryBecomesOneCandidate) {
  EXPECT_EQ(ok("detect_recurring_now"), "[]");
  const std::string category = ok("dds_save_category", R"({"category":{"name":"Аренда склада","flow_type":"expense"}})");
  for (const auto& [date, amount] : {std::pair{"2024-01-05", 500.0}, {"2024-02-05", 520.0}, {"2024-03-05", 510.0}}) {
    ok("dds_save_transaction", R"({"tx":{"date":")" + std::string(date) + R"(","direction":"expense","amount":)" +
                                   std::to_string(amount) + R"(,"category_id":)" + category + "}}");
  }
  // These rows are exactly weekly and share a description, so they would form a second candidate
  // if their directions were not left out.
  for (const auto* direction : {"income", "transfer", "tax"}) {
    for (const auto* date : {"2024-01-01", "2024-01-08", "2024-01-15"}) {
      ok("dds_save_transaction", R"({"tx":{"date":")" + std::string(date) + R"(","direction":")" + direction +
                                     R"(","amount":10,"description":"Еженедельно"}})");
    }
  }
  const std::string answer = ok("detect_recurring_now");
  const std::string expected_start =
      R"([{"label":"Аренда склада","counterparty":null,"category":"Аренда склада","amount_kopecks":51000,)"
      R"("cadence":{"kind":"monthly_on_day","day_of_month":5},"expense_class":"fixed","confidence":)";
  ASSERT_TRUE(answer.starts_with(expected_start)) << answer;
  EXPECT_TRUE(answer.ends_with(R"(,"occurrences":3}])")) << answer;
  // The number is parsed from the text right after the fixed prefix; stod stops at the comma
  // before the occurrences.
  const double confidence = std::stod(answer.substr(expected_start.size()));
  // The gaps are 31 and 29 days (2024 is a leap year): mean 30, deviation 1, variation 1/30. Three
  // payments add 0.15 and regularity adds 0.7 * 29/30.
  EXPECT_LT(std::fabs(confidence - 0.15 - 0.7 * 29.0 / 30.0), 1e-12);
}

// Amounts default to a negative value because an outflow in these rows is below zero; the detector
// reports it as a positive amount.
RecurringSourceRow payment(std::string description, int day_offset, std::int64_t kopecks = -10000,
                           std::optional<std::string> counterparty = std::nullopt) {
  // Offset 0 is 1 January 2024, so offset 90 is 31 March.
  return {std::move(description), std::move(counterparty), std::nullopt, kopecks,
          sys_days{2024y / January / 1} + days{day_offset}};
}

std::vector<RecurringSourceRow> series(std::string description, std::vector<int> offsets) {
  std::vector<RecurringSourceRow> rows;
  // The description is copied for each row, not moved, since the next pass needs it again.
  for (const int offset : offsets) rows.push_back(payment(description, offset));
  return rows;
}

TEST(RecurringDetector, CadenceAndConfidenceFollowTheGapsBetweenPayments) {
  std::vector<int> hundred_weeks;
  for (int i = 0; i < 100; ++i) hundred_weeks.push_back(7 * i);
  // The expected confidences fit 0.3 * n / (n + 3) + 0.7 * (1 - cv), held to at most 0.99, where n
  // counts payments and cv is the gaps' deviation over their mean. Three weekly payments give 0.15
  // + 0.7 = 0.85; a hundred would give about 0.991 and are capped. Same-day payments add to n but
  // their zero gaps are dropped, so six on three dates give 0.2 + 0.7. At least two nonzero gaps
  // are needed. Gaps 7 and 30 have the median 18.5, which fits no cadence, while 7, 7, 30 have the
  // median 7 and stay weekly.
  const struct {
    const char* name;
    std::vector<int> offsets;
    std::optional<std::size_t> kind;  // variant index; none: no candidate
    double confidence;
  } cases[] = {
      {"three weekly", {0, 7, 14}, 0, 0.85},
      {"a hundred weekly", hundred_weeks, 0, 0.99},
      {"gaps 7 and 30", {0, 7, 37}, std::nullopt, 0},
      {"gaps 7, 7, 30", {0, 7, 14, 44}, 0, 0.35395497246932528},  // cv ≈ 0.739
      {"six on three dates", {0, 0, 7, 7, 14, 14}, 0, 0.9},
      {"one gap only", {0, 0, 7}, std::nullopt, 0},
      {"median 4", {0, 4, 8}, std::nullopt, 0},
      {"median 39", {0, 39, 78}, std::nullopt, 0},
      {"median 24", {0, 24, 48}, 2, 0.3 * 3 / 6 + 0.7},
  };
  for (const auto& c : cases) {
    const auto found = detect_recurring_outflows(series("Платёж", c.offsets));
    if (!c.kind) {
      EXPECT_TRUE(found.empty()) << c.name;
      continue;
    }
    // An assertion, not an expectation, because the lines below index the first candidate.
    ASSERT_EQ(found.size(), 1u) << c.name;
    EXPECT_EQ(found[0].cadence.index(), *c.kind) << c.name;
    EXPECT_NEAR(found[0].confidence, c.confidence, 1e-9) << c.name;
    EXPECT_EQ(found[0].occurrences, c.offsets.size()) << c.name;
  }
}

TEST(RecurringDetector, DaysClassesAndGroupsAreReadFromTheRows) {
  // 31 March, 30 April, 31 May: days 31, 30, 31 clamp to 28.
  std::vector<RecurringSourceRow> month_ends{payment("Связь", 90), payment("Связь", 120), payment("Связь", 151)};
  const auto ends = detect_recurring_outflows(month_ends);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(std::get<MonthlyOnDayCadence>(ends[0].cadence).day_of_month, 28);

  // Matching goes by whole words: the second label merely begins with the first and falls to the
  // default class. Where a label names both rent and a withdrawal, rent decides.
  const struct {
    const char* label;
    const char* expense_class;
  } classes[] = {{"ЗП", "fixed"},           {"Зпт", "floating_mandatory"}, {"Аренда и вывод", "fixed"},
                 {"Вывод себе", "discretionary"}, {"Налог УСН", "fixed"}, {"Упаковка", "floating_mandatory"}};
  for (const auto& c : classes) {
    const auto found = detect_recurring_outflows(series(c.label, {0, 7, 14}));
    ASSERT_EQ(found.size(), 1u) << c.label;
    EXPECT_EQ(found[0].expense_class, c.expense_class) << c.label;
  }

  // Letter case and repeated spaces do not split a group, yet the label keeps the earliest row's
  // own spelling, double space included.
  const std::vector<RecurringSourceRow> spelled_apart{payment("", 0, -100, "ООО  Ромашка"),
                                                      payment("", 7, -300, "ооо ромашка"),
                                                      payment("", 14, -200, "ООО Ромашка"), payment("x", 3, 500)};
  const auto one_group = detect_recurring_outflows(spelled_apart);
  ASSERT_EQ(one_group.size(), 1u);
  EXPECT_EQ(one_group[0].label, "ООО  Ромашка");
  EXPECT_EQ(one_group[0].amount_kopecks, 200);
  EXPECT_EQ(json::write(one_group[0].cadence), R"({"kind":"weekly"})");
}

TEST(RecurringDetector, LedgerRowsGroupByTheirTrimmedNamesAndKeepTheEarliestRowsNames) {
  // Out of date order, names padded with blanks and no-break spaces, blank names falling back.
  const RecurringLedgerRow ledger[] = {
      {"2024-01-15", 300, "expense", "", "ооо  ромашка", "a"},
      {"2024-01-08T09:30:00", 200, "expense", "", " \u00A0ООО Ромашка ", "b"},
      {"2024-01-01", 100, "expense", "", "\tООО Ромашка\u00A0", "c"},
      {"2024-01-01", 150, "expense", "", "ООО РОМАШКА", "d"},  // same day, added later: not the label
      {"2024-02-10", 900, "expense", "  ", "", "Связь"},
      {"2024-03-10", 900, "expense", "", "\u3000", "Связь"},
      {"2024-04-10", 900, "expense", "Аренда ", "Связь", "Связь"},  // a category is the key
      {"2024-04-10", -900, "expense", "", "", "Связь"},
      {"2024-01-22", 500, "income", "", "ООО Ромашка", ""},
      {"2024-01-29", 500, "transfer", "", "ООО Ромашка", ""},
      {"не дата", 500, "expense", "", "ООО Ромашка", ""},
  };
  // Rows are added one at a time and the candidates are asked for once all are in, so the ledger's
  // order does not matter.
  RecurringDetector detector;
  for (const auto& row : ledger) detector.add(row);
  const auto found = detector.candidates();
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].label, "ООО Ромашка");
  EXPECT_EQ(found[0].counterparty, "ООО Ромашка");
  EXPECT_EQ(found[0].category, std::nullopt);
  EXPECT_EQ(found[0].occurrences, 4u);
  // The median, not the mean: 100, 150, 200 and 300 roubles give 175, while their mean is 187.5.
  // The income, the transfer and the undated row are not counted.
  EXPECT_EQ(found[0].amount_kopecks, 17500);
  EXPECT_EQ(json::write(found[0].cadence), R"({"kind":"weekly"})");
  EXPECT_EQ(found[1].label, "Связь");
  EXPECT_EQ(found[1].counterparty, std::nullopt);
  // The row with a category leaves this group although its description matches; the row of -900
  // stays in and counts by its size.
  EXPECT_EQ(found[1].occurrences, 3u);
  EXPECT_EQ(found[1].amount_kopecks, 90000);
  EXPECT_EQ(json::write(found[1].cadence), R"({"kind":"monthly_on_day","day_of_month":10})");
}

}  // namespace
}  // namespace quillon::cash_bridge
