// The reading commands over the rows of a default run: the lists' rows and keys, the period bounds
// (a bare last day included, a reversed period empty), the summary and its failures.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json/value.h"
#include "tests/app/compliance/compliance_test_support.h"

namespace quillon::compliance::testing {
namespace {

using ::testing::MatchesRegex;
using ::testing::StartsWith;

// The bounds are joined into the JSON without escaping, so they must not hold quotes or
// backslashes.
std::string period(std::string_view from, std::string_view to) {
  return std::string{R"({"dateFrom":")"} + std::string{from} + R"(","dateTo":")" + std::string{to} + R"("})";
}

class ComplianceCommands : public ComplianceTest {
 protected:
  // Fills the tables through the sync command itself. If it fails, the fatal assertion keeps the
  // test body from running on empty tables.
  void SetUp() override { ASSERT_TRUE(call("sync_compliance_now", default_period).ok); }
};

TEST_F(ComplianceCommands, ListsAnswerTheirRows) {
  const auto labeling = call("list_goods_labeling", period("2024-03-01", "2024-03-31"));
  ASSERT_TRUE(labeling.ok) << labeling.body;
  // MatchesRegex has to match the whole answer, so the outer brackets also prove that there is
  // exactly one row. The photo addresses and the hash are matched by shape only.
  EXPECT_THAT(
      labeling.body,
      MatchesRegex(R"(\[\{"amount":1500\.0,"date":"2024-03-26T01:00:00Z","income_id":18484008,"nm_id":49434732,)"
                   R"("shk_id":17346434621,"sku":"4630153500834","photo_urls_json":"\[\\"https://[^"]*-1\.jpg\\",)"
                   R"(\\"https://[^"]*-2\.jpg\\"\]","raw_ref_sha":"[0-9a-f]{64}","seller_id":1,)"
                   R"("synced_at":"2026-12-15T12:00:00\+00:00"\}\])"));

  const auto penalties = call("list_penalties", period("2025-05-01", "2025-06-30"));
  ASSERT_TRUE(penalties.ok) << penalties.body;
  const auto listed = json::read<std::vector<json::Value>>(penalties.body, json::Use::stored_data).value();
  ASSERT_EQ(listed.size(), 3u);
  // The volume stands between prc_over and width, and the match stops before the photo addresses;
  // the next check picks up the row after them.
  EXPECT_THAT(penalties.body,
              ::testing::HasSubstr(R"({"dim_id":98151405,"nm_id":9234567890,"subject_name":"Костюмы спортивные","prc_over":130.71,)"
                         R"("volume":6.47,)"
                         R"("width":7,"length":28,"height":33,"volume_sup":4.95,"width_sup":30,"length_sup":33,)"
                         R"("height_sup":5,"photo_urls_json":)"));
  EXPECT_THAT(penalties.body, ::testing::HasSubstr(R"("dt_bonus":"2025-06-02T00:00:00Z","is_valid":true,)"
                                                   R"("is_valid_dt":"2025-05-29T13:35:57Z","reversal_amount":0.0,)"
                                                   R"("penalty_amount":449.83,"raw_ref_sha":")"));

  // On 2025-06-02 alone the penalties are found although their dt_bonus is "2025-06-02T00:00:00Z",
  // which sorts after the bare date as text. The last day must therefore cover its hours. Reversed
  // bounds give an empty list, not an error.
  const struct {
    std::string command;
    std::string payload;
    std::size_t rows;
  } cases[] = {
      {"list_antifraud_orders", period("2023-08-25", "2023-09-10"), 1},
      {"list_antifraud_orders", period("2023-08-30", "2023-09-10"), 0},
      {"list_penalties", period("2025-06-02", "2025-06-02"), 3},
      {"list_warehouse_measurements", period("2025-04-01", "2025-06-30"), 2},
      {"list_deductions", period("2025-06-02", "2025-06-02"), 1},
      {"list_penalties", period("2025-06-30", "2025-05-01"), 0},
      {"list_warehouse_measurements", period("2025-06-30", "2025-04-01"), 0},
      {"list_deductions", period("2025-06-30", "2025-05-01"), 0},
      {"list_goods_labeling", period("2024-03-31", "2024-03-01"), 0},
      {"list_antifraud_orders", period("2023-08-29", "2023-08-23"), 0},
  };
  for (const auto& c : cases) {
    const auto answer = call(c.command, c.payload);
    // Stops at a refused command, whose body is an error text that could not be read as a list.
    ASSERT_TRUE(answer.ok) << c.command << " " << answer.body;
    EXPECT_EQ(json::read<std::vector<json::Value>>(answer.body, json::Use::stored_data).value().size(), c.rows)
        << c.command << " " << c.payload;
  }
}

TEST_F(ComplianceCommands, SummaryOfAPeriod) {
  // A deduction of another seller on a day inside the first two periods. deductions_count stays at
  // 1, the same number that list_deductions finds for that day without this row.
  run("INSERT INTO wb_deductions (dt_bonus, nm_id, bonus_summ, seller_id, synced_at) "
      "VALUES ('2025-06-02T00:00:00Z', 1, 1000, 2, 's')");
  // The first two totals differ by 3049.01 - 1549.01 = 1500, which is the labeling fine of March
  // 2024, outside the one-day period. The anti-fraud sum of 3540 is reported on its own and is not
  // part of total_period, which is smaller.
  const struct {
    std::string payload;
    std::string summary;
  } cases[] = {
      {period("2023-08-01", "2025-06-30"),
       R"({"total_period":3049.01,"penalties_count":3,"deductions_count":1,"warehouse_measurements_count":2,)"
       R"("goods_labeling_count":1,"antifraud_orders_count":1,"antifraud_total_sum":3540.0})"},
      {period("2025-06-02", "2025-06-02"),
       R"({"total_period":1549.01,"penalties_count":3,"deductions_count":1,"warehouse_measurements_count":0,)"
       R"("goods_labeling_count":0,"antifraud_orders_count":0,"antifraud_total_sum":0.0})"},
      {period("2025-06-30", "2023-08-01"),
       R"({"total_period":0.0,"penalties_count":0,"deductions_count":0,"warehouse_measurements_count":0,)"
       R"("goods_labeling_count":0,"antifraud_orders_count":0,"antifraud_total_sum":0.0})"},
  };
  for (const auto& c : cases) {
    const auto answer = call("get_compliance_summary", c.payload);
    ASSERT_TRUE(answer.ok) << answer.body;
    EXPECT_EQ(answer.body, c.summary) << c.payload;
  }
}

TEST_F(ComplianceCommands, FailingReadsAnswerTheirPrefix) {
  // With the table renamed, its own list fails and so does the summary's total, which reads it
  // too. The prefix names the step that failed, not always the command that was called.
  run("ALTER TABLE wb_goods_labeling RENAME TO labeling_away");
  EXPECT_THAT(call("list_goods_labeling", period("a", "b")).body, StartsWith("list_goods_labeling failed: "));
  EXPECT_THAT(call("get_compliance_summary", period("a", "b")).body, StartsWith("compliance_total failed: "));
  run("ALTER TABLE labeling_away RENAME TO wb_goods_labeling; ALTER TABLE wb_deductions RENAME TO deductions_away;"
      "CREATE TABLE wb_deductions (dt_bonus TEXT, bonus_summ REAL, seller_id INTEGER)");
  EXPECT_THAT(call("get_compliance_summary", period("a", "b")).body, StartsWith("list_wb_deductions failed: "));
  // Comes last because the calls after it fail at the lock before they read a table.
  poison_lock();
  EXPECT_EQ(call("list_penalties", period("a", "b")).body, "list_penalties failed: db mutex poisoned");
  EXPECT_EQ(call("get_compliance_summary", period("a", "b")).body, "compliance_total failed: db mutex poisoned");
}

using ComplianceEmptyVault = ComplianceTest;

// Uses the base fixture, which runs no sync, so the tables hold no rows. Sums over nothing must
// come out as 0.0 and not as null.
TEST_F(ComplianceEmptyVault, SummarySumsToZero) {
  EXPECT_EQ(call("get_compliance_summary", period("2023-08-01", "2025-06-30")).body,
            R"({"total_period":0.0,"penalties_count":0,"deductions_count":0,"warehouse_measurements_count":0,)"
            R"("goods_labeling_count":0,"antifraud_orders_count":0,"antifraud_total_sum":0.0})");
  // A list without rows is an empty array, so a reader needs no special case for it.
  EXPECT_EQ(call("list_deductions", period("2023-08-01", "2025-06-30")).body, "[]");
}

}  // namespace
}  // namespace quillon::compliance::testing
