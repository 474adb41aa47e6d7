// Scenarios and recurring outflows through their commands on a migrated vault database, with the
// clock fixed on Thursday 2024-05-09 12:00 in Moscow.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "core/time/clock.h"
#include "core/time/fake_clock.h"
#include "tests/app/commands/command_test_support.h"

namespace quillon::cash_bridge {
namespace {

using namespace std::chrono;

// Drives the scenario and recurring-outflow commands with JSON payloads and compares their
// answers, mostly as exact text. The fixture puts a fake clock in use for the whole test, so
// timestamps are predictable, and tests advance it to tell creation from update. A save answers
// with the row's id, which later calls use to update, roll forward or delete. Lists are read back
// to see what was really stored, including the defaults filled in for omitted fields.
class CashBridgeStorage : public app::test::CommandTest {
 protected:
  // 09:00 UTC with an offset of three hours is 12:00 local time, the hour seen in the stored
  // timestamps.
  time::FakeClock clock_{sys_days{2024y / May / 9} + 9h, hours{3}};
  // Declared after the clock it refers to: members are built in order and destroyed in reverse, so
  // the clock outlives its use.
  time::ScopedClock in_use_{clock_};
};

// The full listing after a save that names just the name and the anchor date; the other values
// here are filled in on saving. The name test below reuses it with one word replaced.
constexpr std::string_view saved_plan =
    R"([{"id":1,"seller_id":1,"name":"План","horizon_weeks":8,"anchor_date":"2024-05-06",)"
    R"("opening_balance_override_kopecks":null,"included_account_ids_json":null,"buffer_kopecks":0,)"
    R"("reserve_kopecks":0,"wb_payouts_json":null,"sales_assumption_kopecks_per_week":null,)"
    R"("planned_outflows_json":null,"recurring_overrides_json":null,"last_rolled_at":null,)"
    R"("personal_goal_kopecks":0,"loan_json":null,"accelerated_withdrawals_json":null,"accelerated_fee_bps":250,)"
    R"("created_at":"2024-05-09T12:00:00+03:00","updated_at":"2024-05-09T12:00:00+03:00"}])";

TEST_F(CashBridgeStorage, ASavedScenarioIsListedWithEveryDefault) {
  EXPECT_EQ(ok("cash_bridge_save_scenario", R"({"scenario":{"name":"План","anchor_date":"2024-05-06"}})"), "1");
  EXPECT_EQ(ok("cash_bridge_list_scenarios"), saved_plan);
}

TEST_F(CashBridgeStorage, AScenarioArgumentThatDoesNotReadIsRefused) {
  const struct {
    std::string_view payload;
    std::string_view message;
  } cases[] = {
      {R"({"scenario":{"name":"X"}})", "missing field `anchor_date`"},
      {R"({"scenario":{"name":"X","anchor_date":"2024-05-06","buffer_kopecks":1.5}})",
       "invalid type: floating point `1.5`, expected i64"},
      // The length named is the place of the first required field missing, here `anchor_date`, then `name`.
      {R"({"scenario":[0,0,"S"]})", "invalid length 4, expected struct CashBridgeScenarioRow with 20 elements"},
      {R"({"scenario":[]})", "invalid length 2, expected struct CashBridgeScenarioRow with 20 elements"},
  };
  // Each message must match in full, since the prefix names both the argument and the command.
  for (const auto& c : cases) {
    EXPECT_EQ(refused("cash_bridge_save_scenario", c.payload),
              "invalid args `scenario` for command `cash_bridge_save_scenario`: " + std::string(c.message));
  }
  // A scenario may also be an array in field order: id, seller, name, horizon, anchor date. It can
  // stop after the last required field, and the zeros for id and seller end up as 1 and 1, as if
  // omitted.
  EXPECT_EQ(ok("cash_bridge_save_scenario", R"({"scenario":[0,0,"S",8,"2024-05-06"]})"), "1");
  // The position and length are in bytes, which is what replace expects; the Cyrillic name takes
  // two bytes a letter.
  EXPECT_EQ(ok("cash_bridge_list_scenarios"),
            std::string(saved_plan).replace(std::string(saved_plan).find("План"), std::string("План").size(), "S"));
}

TEST_F(CashBridgeStorage, AnUpdateKeepsTheStoredSellerAndCreationTime) {
  ok("cash_bridge_save_scenario", R"({"scenario":{"name":"План","anchor_date":"2024-05-06"}})");
  // One hour passes so that the update time, 13:00, can be told from the creation time, 12:00.
  clock_.advance(hours{1});
  // The payload carries another seller and an old creation time, and both must be ignored; the
  // horizon of 100 is taken as given.
  EXPECT_EQ(ok("cash_bridge_save_scenario",
               R"({"scenario":{"id":1,"seller_id":7,"name":"План","anchor_date":"2024-05-06","horizon_weeks":100,)"
               R"("created_at":"2000-01-01T00:00:00+03:00"}})"),
            "1");
  const std::string listed = ok("cash_bridge_list_scenarios");
  EXPECT_NE(listed.find(R"("seller_id":1,)"), std::string::npos) << listed;
  EXPECT_NE(listed.find(R"("horizon_weeks":100,)"), std::string::npos) << listed;
  EXPECT_NE(listed.find(R"("created_at":"2024-05-09T12:00:00+03:00","updated_at":"2024-05-09T13:00:00+03:00")"),
            std::string::npos)
      << listed;
  // Deleting an id that is not stored is no error.
  EXPECT_EQ(ok("cash_bridge_delete_scenario", R"({"id":99})"), "null");
  // Saving under an id that is not stored yet creates the row with that very id.
  EXPECT_EQ(ok("cash_bridge_save_scenario", R"({"scenario":{"id":42,"name":"X","anchor_date":"2024-05-06"}})"), "42");
}

// The scenarios start five weeks back, and rolling moves the anchor to the Monday of the clock's
// current week. Sunday 12 May still belongs to the week of Monday 6 May, so a week that began on
// Sunday would fail here.
TEST_F(CashBridgeStorage, RollingForwardAnchorsOnThisWeeksMondayWhateverTheSeller) {
  ok("cash_bridge_save_scenario", R"({"scenario":{"name":"План","anchor_date":"2024-04-01"}})");
  ok("cash_bridge_save_scenario", R"({"scenario":{"name":"Чужой","seller_id":2,"anchor_date":"2024-04-01"}})");
  clock_.advance(days{3} + 6h + 30min);  // Sunday 18:30
  const std::string rolled = ok("cash_bridge_roll_forward", R"({"scenarioId":1})");
  EXPECT_NE(rolled.find(R"("anchor_date":"2024-05-06",)"), std::string::npos) << rolled;
  EXPECT_NE(rolled.find(R"("last_rolled_at":"2024-05-12T18:30:00+03:00",)"), std::string::npos) << rolled;
  EXPECT_NE(rolled.find(R"("updated_at":"2024-05-12T18:30:00+03:00"})"), std::string::npos) << rolled;
  // Unlike deletion, rolling an unknown scenario is refused, because there is no row to answer
  // with.
  EXPECT_EQ(refused("cash_bridge_roll_forward", R"({"scenarioId":99})"), "Сценарий 99 не найден");
  // The row is found by id alone, so another seller's scenario rolls as well, while the listing
  // below leaves it out.
  const std::string other = ok("cash_bridge_roll_forward", R"({"scenarioId":2})");
  EXPECT_NE(other.find(R"("seller_id":2,)"), std::string::npos) << other;
  const std::string listed = ok("cash_bridge_list_scenarios");
  EXPECT_EQ(listed.find("Чужой"), std::string::npos) << listed;
}

// The rows are saved in an order that differs from the listed one, so listing by id would fail.
// Classes sort as text: discretionary, fixed, floating_mandatory; labels break ties within a
// class.
TEST_F(CashBridgeStorage, RecurringOutflowsAreListedByClassThenLabel) {
  EXPECT_EQ(ok("cash_bridge_save_recurring",
               R"({"recurring":{"label":"Аренда склада","amount_kopecks":400000,"cadence":"monthly_on_day",)"
               R"("day_of_month":15,"expense_class":"fixed"}})"),
            "1");
  EXPECT_EQ(ok("cash_bridge_save_recurring",
               R"({"recurring":{"label":"Зарплата","amount_kopecks":150000,"cadence":"weekly","expense_class":"fixed"}})"),
            "2");
  EXPECT_EQ(ok("cash_bridge_save_recurring",
               R"({"recurring":{"label":"Реклама","amount_kopecks":100000,"cadence":"monthly_spread"}})"),
            "3");
  // An explicit null for the weeks per month is kept as null, whereas leaving the key out gives
  // 4.33. The row is inactive and must be listed all the same.
  EXPECT_EQ(ok("cash_bridge_save_recurring",
               R"({"recurring":{"label":"Кофе","amount_kopecks":500,"cadence":"weekly","weeks_per_month":null,)"
               R"("expense_class":"discretionary","active":false}})"),
            "4");
  const std::string listed = ok("cash_bridge_list_recurring");
  EXPECT_NE(listed.find(R"({"id":3,"seller_id":1,"label":"Реклама","counterparty":null,"category":null,)"
                        R"("amount_kopecks":100000,"cadence":"monthly_spread","day_of_month":null,"weeks_per_month":4.33,)"
                        R"("expense_class":"floating_mandatory","source":"manual","confidence":null,"active":true,)"
                        R"("created_at":"2024-05-09T12:00:00+03:00"})"),
            std::string::npos)
      << listed;
  EXPECT_NE(listed.find(R"("weeks_per_month":null,"expense_class":"discretionary")"), std::string::npos) << listed;
  // Compares byte offsets in the listing. A missing label gives npos, the largest value, and so
  // fails wherever it is expected to come first.
  const auto order = [&](std::string_view label) { return listed.find(label); };
  EXPECT_LT(order("Кофе"), order("Аренда склада"));
  EXPECT_LT(order("Аренда склада"), order("Зарплата"));
  EXPECT_LT(order("Зарплата"), order("Реклама"));
  // Position 0 means the message starts with this text; the rest of it is left open. The number 1
  // is not accepted as a boolean.
  EXPECT_EQ(refused("cash_bridge_save_recurring",
                    R"({"recurring":{"label":"X","amount_kopecks":1,"cadence":"weekly","active":1}})")
                .find("invalid args `recurring` for command `cash_bridge_save_recurring`: invalid type: integer `1`"),
            0u);
  EXPECT_EQ(ok("cash_bridge_delete_recurring", R"({"id":4})"), "null");
  EXPECT_EQ(ok("cash_bridge_list_recurring").find("Кофе"), std::string::npos);
}

}  // namespace
}  // namespace quillon::cash_bridge
