// The chart annotations through their commands: the stored rows, the listed form, and writes that
// fail leaving the three tables as they were.

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/app/commands/command_test_support.h"

namespace quillon::app::test {
namespace {

// Saves, updates and deletes chart events by command, then looks both at the listed JSON and at
// the tables underneath. An event owns rows in two binding tables, one for its SKUs and one for
// its campaigns, and a write has to change all three tables or none. The helpers keep the fixed
// part of a payload in one place and reduce the state to three row counts, which makes a leftover
// or lost binding easy to see.
class ChartEventCommands : public CommandTest {
 protected:
  // The second argument is raw JSON placed before the closing brace, so besides the two lists it
  // can carry the optional dates.
  std::string save(std::string_view date, std::string_view lists) {
    return ok("save_chart_event",
              std::string(R"({"date":")") + std::string(date) +
                  R"(","eventType":"promo","description":"","status":"planned",)" + std::string(lists) + "}");
  }
  std::vector<std::string> table_counts() {
    // One row of text in the order events, SKUs, campaigns: "2/1/0" is two events, one SKU binding
    // and no campaign binding.
    return rows("SELECT (SELECT count(*) FROM chart_events) || '/' || (SELECT count(*) FROM event_skus) || '/' || "
                "(SELECT count(*) FROM event_campaigns)");
  }
};

TEST_F(ChartEventCommands, SavesListsAndUpdatesEventsWithTheirBindings) {
  EXPECT_EQ(save("2025-01-10", R"("skuIds":[],"campaignIds":[])"), "1");
  const auto first = ok("get_chart_events");
  // The creation time comes from the running clock, so a pattern checks its form; regex_match must
  // cover the whole answer, which also rules out further rows.
  EXPECT_TRUE(std::regex_match(
      first, std::regex(R"(\[\{"id":1,"date":"2025-01-10","event_type":"promo","description":"","status":"planned",)"
                        R"("planned_date":null,"executed_date":null,"created_at":"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d",)"
                        R"("sku_ids":\[\],"campaign_ids":\[\]\}\])")))
      << first;

  EXPECT_EQ(save("2025-01-11", R"("plannedDate":"2025-01-12","executedDate":null,"skuIds":[5,7],"campaignIds":[900])"),
            "2");
  // The later event comes first. The comparison stops just before its creation time, and the lists
  // after it are checked separately.
  EXPECT_TRUE(ok("get_chart_events")
                  .starts_with(R"([{"id":2,"date":"2025-01-11","event_type":"promo","description":"","status":"planned",)"
                               R"("planned_date":"2025-01-12","executed_date":null,"created_at":)"));
  EXPECT_NE(ok("get_chart_events").find(R"("sku_ids":[5,7],"campaign_ids":[900]})"), std::string::npos);

  // A creation time far in the past makes it visible if an update were to overwrite it.
  run("UPDATE chart_events SET created_at = '2000-01-01 00:00:00' WHERE id = 2");
  // The payload leaves out the planned date, and the update clears the stored one instead of
  // keeping it. The lists replace the old bindings: SKU 5 and campaign 900 must go.
  EXPECT_EQ(ok("update_chart_event", R"({"id":2,"date":"2025-01-11","eventType":"launch","description":"d",)"
                                     R"("status":"completed","skuIds":[7],"campaignIds":[]})"),
            "null");
  EXPECT_EQ(rows("SELECT event_type, description, status, planned_date IS NULL, created_at FROM chart_events "
                 "WHERE id = 2"),
            (std::vector<std::string>{"launch|d|completed|1|2000-01-01 00:00:00"}));
  EXPECT_NE(ok("get_chart_events").find(R"("sku_ids":[7],"campaign_ids":[]})"), std::string::npos);
  EXPECT_EQ(table_counts(), (std::vector<std::string>{"2/1/0"}));
}

TEST_F(ChartEventCommands, AFailingWriteLeavesTheTablesAsTheyWere) {
  save("2025-01-10", R"("skuIds":[1],"campaignIds":[2])");
  // The repeated SKU breaks the unique key while the bindings are written, when the new event
  // already needs its id. The unchanged counts show that the event does not remain without its
  // bindings.
  EXPECT_EQ(refused("save_chart_event", R"({"date":"2025-01-12","eventType":"promo","description":"",)"
                                        R"("status":"planned","skuIds":[5,5],"campaignIds":[]})"),
            "Ошибка: UNIQUE constraint failed: event_skus.event_id, event_skus.nm_id");
  EXPECT_EQ(table_counts(), (std::vector<std::string>{"1/1/1"}));

  // Updating an unknown event with empty lists changes nothing and is no error; with a SKU in the
  // list, the binding has no event to point to and the foreign key refuses it.
  EXPECT_EQ(ok("update_chart_event", R"({"id":99,"date":"2025-01-12","eventType":"x","description":"",)"
                                     R"("status":"planned","skuIds":[],"campaignIds":[]})"),
            "null");
  EXPECT_EQ(refused("update_chart_event", R"({"id":99,"date":"2025-01-12","eventType":"x","description":"",)"
                                          R"("status":"planned","skuIds":[1],"campaignIds":[]})"),
            "Ошибка: FOREIGN KEY constraint failed");
  // SKU 3 is valid and the fault is in the campaign list, so this failure must also undo the
  // changed event row and the replaced SKU binding.
  EXPECT_EQ(refused("update_chart_event", R"({"id":1,"date":"2025-01-12","eventType":"x","description":"",)"
                                          R"("status":"planned","skuIds":[3],"campaignIds":[4,4]})"),
            "Ошибка: UNIQUE constraint failed: event_campaigns.event_id, event_campaigns.advert_id");
  // Row counts alone would not reveal a half-applied update, since one SKU would have replaced
  // another; the values themselves are compared.
  EXPECT_EQ(rows("SELECT date, event_type FROM chart_events"), (std::vector<std::string>{"2025-01-10|promo"}));
  EXPECT_EQ(rows("SELECT nm_id FROM event_skus"), (std::vector<std::string>{"1"}));
  EXPECT_EQ(table_counts(), (std::vector<std::string>{"1/1/1"}));
}

TEST_F(ChartEventCommands, DeletingRemovesTheEventAndItsBindings) {
  save("2025-01-10", R"("skuIds":[1],"campaignIds":[2])");
  save("2025-01-11", R"("skuIds":[5,7],"campaignIds":[900])");
  // Before this call the counts are 2/3/2. Event 2 takes its two SKU rows and one campaign row
  // with it, and the bindings of event 1 stay.
  EXPECT_EQ(ok("delete_chart_event", R"({"id":2})"), "null");
  EXPECT_EQ(table_counts(), (std::vector<std::string>{"1/1/1"}));
  // An unknown id is answered like a successful deletion and removes nothing.
  EXPECT_EQ(ok("delete_chart_event", R"({"id":99})"), "null");
  EXPECT_EQ(table_counts(), (std::vector<std::string>{"1/1/1"}));
}

TEST_F(ChartEventCommands, RefusesMissingListsAndTextDates) {
  // Both lists are required even when they are empty, and the message names the missing key in the
  // payload's own spelling.
  EXPECT_EQ(refused("save_chart_event", R"({"date":"2025-01-10","eventType":"promo","description":"","status":"p",)"
                                        R"("skuIds":[]})"),
            "invalid args `campaignIds` for command `save_chart_event`: command save_chart_event missing required key "
            "campaignIds");
  // An optional date may be omitted or null, but a number is not converted to text.
  EXPECT_TRUE(refused("save_chart_event", R"({"date":"2025-01-10","eventType":"promo","description":"","status":"p",)"
                                          R"("plannedDate":5,"skuIds":[],"campaignIds":[]})")
                  .starts_with("invalid args `plannedDate` for command `save_chart_event`: invalid type: integer"));
  // Neither refused call may leave an event behind.
  EXPECT_EQ(table_counts(), (std::vector<std::string>{"0/0/0"}));
}

}  // namespace
}  // namespace quillon::app::test
