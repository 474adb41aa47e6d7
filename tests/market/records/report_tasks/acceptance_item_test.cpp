// The rows of the acceptance report download.

#include "market/records/report_tasks/acceptance_item.h"

#include <gtest/gtest.h>

#include "tests/market/records/record_fixtures.h"

namespace quillon::market {
namespace {

using testing::Failure;
using testing::element_failure_of;

TEST(WBAcceptanceItem, TheRowOfThePublishedFieldsReads) {
  const auto rows = read_wb_acceptance_items(
      testing::wb_fixture("analytics/api.v1.acceptance_report.tasks.task_id.download.json"));
  ASSERT_TRUE(rows.has_value()) << rows.error().text();
  // The braces fill the members in their declared order, so moving a field of WBAcceptanceItem
  // breaks this row.
  EXPECT_EQ(rows.value(), (std::vector<WBAcceptanceItem>{
                              {40, "2025-03-04", 11834106, 123456789, "2025-03-14", "Добавки пищевые", 873.04}}));
}

TEST(WBAcceptanceItem, EveryKeyMayBeAbsentAndIntegersAreReadExactly) {
  WBAcceptanceItem first_three;
  first_three.count = 40;
  first_three.giCreateDate = "2025-03-04";
  first_three.incomeId = 11834106;
  // A row may come as an array matched by position; three elements leave the other fields at their
  // defaults.
  EXPECT_EQ(read_wb_acceptance_items(R"([[40,"2025-03-04",11834106]])").value(), std::vector{first_three});
  // This record has no key nmId and skips it, so both rows equal a default one.
  EXPECT_EQ(read_wb_acceptance_items(R"([{"nmId":5},[]])").value(), std::vector<WBAcceptanceItem>(2));
  EXPECT_EQ(read_wb_acceptance_items(R"([{"total":150}])").value().front().total, 150.0);

  // Seven nulls fill the record's seven fields and an eighth is one too many. The {} case fails
  // the list itself, the other failures only leave out their row.
  const Failure cases[] = {
      {R"([{"count":3.0}])", "read"},
      {R"([{"shkCreateDate":20250314}])", "invalid type: integer `20250314`, expected a string"},
      {"[[null,null,null,null,null,null,null]]", "read"},
      {"[[null,null,null,null,null,null,null,null]]", "trailing characters"},
      {"{}", "invalid type: map, expected a sequence"},
  };
  for (const auto& c : cases) EXPECT_EQ(element_failure_of(read_wb_acceptance_items(c.text)), c.error) << c.text;
}

}  // namespace
}  // namespace quillon::market
