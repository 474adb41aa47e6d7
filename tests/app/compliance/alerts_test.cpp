// The charge notifications from rows: severity ladders, the rounded amounts of titles and bodies,
// the absent values in source ids and metadata, the anti-fraud week's estimate and endings.

#include "app/compliance/alerts.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/json/json.h"
#include "core/json/value.h"

namespace quillon::compliance {
namespace {

// Passed in as the creation time, so created_at can be compared exactly without a clock.
constexpr const char* stamp = "2026-12-15T12:00:00+00:00";

// Only the amount, subject and percentage vary between tests. The fixed dim_id of 3 comes back as
// the source id.
WbPenaltyRow penalty(double amount, std::optional<std::string> subject = std::nullopt,
                     std::optional<double> prc_over = 12.5) {
  WbPenaltyRow row;
  row.dim_id = 3;
  row.nm_id = 7;
  row.subject_name = std::move(subject);
  row.prc_over = prc_over;
  row.penalty_amount = amount;
  row.seller_id = 1;
  return row;
}

// The shk ids 4 and 5 differ so that a swap of old and new would show in the source id.
WbDeductionRow deduction(double amount, std::optional<std::string> type = "t") {
  WbDeductionRow row;
  row.dt_bonus = "<dt>";
  row.nm_id = 7;
  row.old_shk_id = 4;
  row.new_shk_id = 5;
  row.bonus_summ = amount;
  row.bonus_type = std::move(type);
  row.seller_id = 1;
  return row;
}

// Seller 2, unlike the other rows' 1, shows that the notification takes its seller from the row.
WbAntifraudOrderRow week_row(std::string from = "2024-05-06", std::string to = "2024-05-12") {
  WbAntifraudOrderRow row;
  row.nm_id = 1;
  row.date_from = std::move(from);
  row.date_to = std::move(to);
  row.seller_id = 2;
  return row;
}

// The steps are at 500 and 100, both inclusive: 500 is critical, 499.99 and 100 are warnings,
// 99.99 is info. NaN fails every comparison and falls through to info.
TEST(ComplianceAlerts, AmountLadders) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double amount;
    const char* penalty;
    const char* deduction;
  } cases[] = {
      {500, "critical", "critical"}, {499.99, "warning", "warning"}, {100, "warning", "warning"},
      {99.99, "info", "info"},       {nan, "info", "info"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(build_penalty_notification(penalty(c.amount), stamp).severity, c.penalty) << c.amount;
    EXPECT_EQ(build_deduction_notification(deduction(c.amount), stamp).severity, c.deduction) << c.amount;
    WbGoodsLabelingRow fine;
    fine.amount = c.amount;
    // A labeling fine follows the same ladder as a penalty, so it shares that column.
    EXPECT_EQ(build_goods_labeling_notification(fine, stamp).severity, c.penalty) << c.amount;
  }
  // Severity goes by the exact amount and the title by the rounded one, so 499.99 reads as 500 ₽
  // but is still a warning.
  EXPECT_EQ(build_penalty_notification(penalty(499.99), stamp).title, "Штраф 500 ₽ — занижение габаритов");
}

// A half goes to the even neighbour, so 247.5 gives 248 but 12.5 gives 12. Other fractions go to
// the nearest number: 449.83 gives 450.
TEST(ComplianceAlerts, WholeNumbersRoundHalvesToEven) {
  const struct {
    double value;
    const char* text;
  } cases[] = {{247.5, "248"}, {12.5, "12"}, {1234.56, "1235"}, {0, "0"}, {449.83, "450"}};
  for (const auto& c : cases) EXPECT_EQ(whole_number_text(c.value), c.text) << c.value;
}

// An empty subject is treated like an absent one and drops the brackets. An absent percentage
// prints as 0%, and 12.5 prints as 12% because halves round to even.
TEST(ComplianceAlerts, PenaltyBodies) {
  const struct {
    std::optional<std::string> subject;
    std::optional<double> prc_over;
    const char* body;
  } cases[] = {
      {"Куртки", 12.5, "Артикул 7 (Куртки) — разница 12%"},
      {"", 12.5, "Артикул 7 — разница 12%"},
      {std::nullopt, 12.5, "Артикул 7 — разница 12%"},
      {"Куртки", std::nullopt, "Артикул 7 (Куртки) — разница 0%"},
  };
  for (const auto& c : cases) EXPECT_EQ(build_penalty_notification(penalty(1, c.subject, c.prc_over), stamp).body, c.body);
  const auto built = build_penalty_notification(penalty(1500), stamp);
  // The whole amount is written without a decimal part, as 1500 and not 1500.0.
  EXPECT_EQ(built.metadata_json, R"({"amount":1500,"nm_id":7,"dim_id":3})");
  EXPECT_EQ(built.source_id, "3");
  EXPECT_EQ(built.created_at, stamp);
  EXPECT_EQ(built.read_at, std::nullopt);
}

TEST(ComplianceAlerts, DeductionsWithAbsentValues) {
  // An absent type gets the general wording in the title but stays null in the metadata.
  const auto untyped = build_deduction_notification(deduction(100, std::nullopt), stamp);
  EXPECT_EQ(untyped.title, "Удержание 100 ₽ — подмена/вложение");
  EXPECT_EQ(untyped.metadata_json, R"({"amount":100,"nm_id":7,"bonus_type":null})");
  // An empty type is not an absent one: it is printed as it is, and the title ends after the dash.
  EXPECT_EQ(build_deduction_notification(deduction(100, ""), stamp).title, "Удержание 100 ₽ — ");
  EXPECT_EQ(build_deduction_notification(deduction(1, "a\"b"), stamp).metadata_json,
            R"({"amount":1,"nm_id":7,"bonus_type":"a\"b"})");
  // The source id joins dt_bonus, nm_id, the old and the new shk id. An absent part becomes 0, so
  // the id keeps four fields.
  auto no_old = deduction(1);
  no_old.old_shk_id.reset();
  EXPECT_EQ(build_deduction_notification(no_old, stamp).source_id, "<dt>|7|0|5");
}

// income_id is left unset and becomes 0 in both the source id and the metadata.
TEST(ComplianceAlerts, LabelingFineWithoutIncome) {
  WbGoodsLabelingRow fine;
  fine.amount = 10;
  fine.date = "d";
  fine.nm_id = 7;
  fine.shk_id = 8;
  const auto built = build_goods_labeling_notification(fine, stamp);
  EXPECT_EQ(built.body, "Артикул 7");
  EXPECT_EQ(built.source_id, "d|7|8|0");
  EXPECT_EQ(built.metadata_json, R"({"amount":10,"nm_id":7,"income_id":0})");
}

TEST(ComplianceAlerts, AntifraudWeekLadderAndTexts) {
  // At 100000 the week is critical, and the estimate is 30% of the sum: 30000.
  const auto critical = build_antifraud_notification(week_row(), 100000, 5, stamp);
  EXPECT_EQ(critical.severity, "critical");
  EXPECT_EQ(critical.title, "АНТИФРОД: удержание ~30000 ₽ за неделю 2024-05-06…2024-05-12");
  EXPECT_EQ(critical.body, "Подозрительная сумма заказов: 100000 ₽ (5 заказов)");
  EXPECT_EQ(critical.metadata_json,
            R"({"weekly_sum":100000,"orders_count":5,"estimated_penalty":30000,"date_from":"2024-05-06","date_to":"2024-05-12"})");
  EXPECT_EQ(critical.source_id, "week|2024-05-06|2024-05-12");
  EXPECT_EQ(critical.action_url, "/monitoring#antifraud&week=2024-05-06");
  EXPECT_EQ(critical.seller_id, 2);

  // One rouble less drops to a warning, with a title that names no sum and an estimate of 0. At
  // 49999 the week is only info.
  const auto warning = build_antifraud_notification(week_row(), 99999, 1, stamp);
  EXPECT_EQ(warning.severity, "warning");
  EXPECT_EQ(warning.title, "Антифрод: подозрительные заказы за 2024-05-06…2024-05-12");
  EXPECT_NE(warning.metadata_json->find(R"("estimated_penalty":0,)"), std::string::npos);
  EXPECT_EQ(build_antifraud_notification(week_row(), 49999, 1, stamp).severity, "info");

  // The ending depends on the whole count: 1 has its own, 2 to 4 share one, and the rest, with 0,
  // 21 and 22 among them, take the third.
  const struct {
    std::uint64_t count;
    const char* ending;
  } endings[] = {{1, "заказ)"},   {2, "заказа)"},   {3, "заказа)"},   {4, "заказа)"},  {0, "заказов)"},
                 {5, "заказов)"}, {11, "заказов)"}, {14, "заказов)"}, {21, "заказов)"}, {22, "заказов)"}};
  for (const auto& e : endings) {
    const std::string body = build_antifraud_notification(week_row(), 1, e.count, stamp).body;
    // The opening bracket is part of the match, so the printed count is checked as well as the
    // ending.
    EXPECT_TRUE(body.ends_with("(" + std::to_string(e.count) + " " + e.ending)) << body;
  }

  // A marketplace date holding a quote stays valid JSON in the metadata.
  const auto quoted = build_antifraud_notification(week_row("2024\"05"), 1, 1, stamp);
  const auto value = json::read<json::Value>(*quoted.metadata_json, json::Use::stored_data);
  ASSERT_TRUE(value.has_value()) << *quoted.metadata_json;
}

TEST(ComplianceAlerts, TheWeekWalkYieldsEachGroupOnce) {
  const std::vector<AntifraudWeekGroup> groups{
      {.date_from = "a", .date_to = "b", .weekly_sum = 3, .orders_count = 2, .first_row = week_row("a", "b")},
      {.date_from = "c", .date_to = "d", .weekly_sum = 1, .orders_count = 1, .first_row = week_row("c", "d")},
  };
  AntifraudWeekWalk walk{groups, stamp};
  // Each call moves the walk on by one group, in the order of the vector, so the order of these
  // calls matters.
  const auto first = walk.next_antifraud_week_notification();
  const auto second = walk.next_antifraud_week_notification();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->source_id, "week|a|b");
  EXPECT_EQ(first->body, "Подозрительная сумма заказов: 3 ₽ (2 заказа)");
  EXPECT_EQ(second->source_id, "week|c|d");
  // Once the groups are used up the walk returns an empty value, which is how a caller knows to
  // stop.
  EXPECT_FALSE(walk.next_antifraud_week_notification());
}

}  // namespace
}  // namespace quillon::compliance
