// The ranged read of plans that the synchronisations use.

#include "app/db/plan_values.h"

#include <gtest/gtest.h>

#include "tests/app/db/store_test_support.h"

namespace quillon::db::test {
namespace {

// The rows are inserted out of order, so the order of insertion alone could not give the expected
// lists.
TEST_F(StoreTest, PlansBetweenTwoDaysComeOldestFirstThenByProduct) {
  run("INSERT INTO plan_values (date, product_id, plan_metric, value) VALUES "
      "('2024-05-02', 1, 'plan_units', 10), ('2024-05-01', 2, 'plan_units', 6), ('2024-05-01', 1, 'plan_units', 5), "
      "('2024-04-30', 1, 'plan_units', 4)");
  const auto days = [&](std::string_view first, std::string_view last) {
    auto listed = list_plan_values_between(db(), first, last);
    // Without this check a failed read would look like an empty list, and the reversed span below
    // would pass on an error.
    EXPECT_TRUE(listed) << listed.error().message;
    std::vector<std::string> found;
    for (const auto& plan : listed.value_or(std::vector<PlanValueRow>{})) {
      found.push_back(plan.date + "/" + std::to_string(plan.product_id));
    }
    return found;
  };
  // Both ends of the span are included, and the plan of 2024-04-30 stays out.
  EXPECT_EQ(days("2024-05-01", "2024-05-01"), (std::vector<std::string>{"2024-05-01/1", "2024-05-01/2"}));
  // A first day after the last gives an empty list, not an error.
  EXPECT_EQ(days("2024-05-02", "2024-05-01"), std::vector<std::string>{});
  EXPECT_EQ(days("2024-05-01", "2024-05-02"),
            (std::vector<std::string>{"2024-05-01/1", "2024-05-01/2", "2024-05-02/1"}));
}

}  // namespace
}  // namespace quillon::db::test
