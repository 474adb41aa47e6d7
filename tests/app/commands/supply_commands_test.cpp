/*
 * Checks that get_supplies answers an empty JSON array for an empty table and, after one upsert,
 * the very text that serialising the listed rows gives.
 */
#include <gtest/gtest.h>

#include "app/db/supplies.h"
#include "core/json/json.h"
#include "tests/app/commands/command_test_support.h"

namespace quillon::app::test {
namespace {

TEST_F(CommandTest, GetSuppliesAnswersTheListedRows) {
  EXPECT_EQ(ok("get_supplies"), "[]");
  db::SupplyRow supply;
  supply.wb_supply_id = 7001;
  supply.create_date = "2024-05-01";
  ASSERT_TRUE(db::upsert_supplies(db(), std::span(&supply, 1)));
  const auto listed = db::list_supplies(db());
  ASSERT_TRUE(listed);
  EXPECT_EQ(ok("get_supplies"), json::write(*listed).value());
  // An unset preorder id is written as null, not left out.
  EXPECT_TRUE(ok("get_supplies").starts_with(R"([{"wb_supply_id":7001,"wb_preorder_id":null,"status_id":0,)"));
}

}  // namespace
}  // namespace quillon::app::test
