// The reference seeds of versions 9 to 11, checked by counts and sample rows, the rule that seeds
// fill only empty tables, and the reset of the synchronisation cursors.

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/vault/migrations/migration_test_support.h"
#include "vault/migrations/sync_cursors.h"
#include "vault/migrations/versions/version_9.h"
#include "vault/migrations/versions/versions_10_11.h"

namespace quillon::vault::test {
namespace {

using ::testing::MatchesRegex;
using ::testing::StartsWith;
using Texts = std::vector<std::string>;

// Each test starts from a database whose seeds have already run once during the walk to 13. Tests
// of the "only empty tables" rule therefore delete or mark rows first and then call a seed
// function by hand.
class Seeds : public MigrationTest {
 protected:
  void SetUp() override {
    set_up_version_1();
    migrated(13);
  }
};

TEST_F(Seeds, ResponsesStartWithSuggestionsOnly) {
  // In column order the row reads: seller 1, automatic sending off, a delay of 10 minutes, a cap
  // of 50 a day, nothing counted today, catch_up_mode 0 and template_variability_random 1.
  EXPECT_EQ(texts("SELECT seller_id || ' ' || auto_send_enabled || ' ' || auto_send_delay_minutes || ' ' || "
                  "daily_auto_send_cap || ' ' || daily_count_today || ' ' || catch_up_mode || ' ' || "
                  "template_variability_random FROM response_settings"),
            Texts{"1 0 10 50 0 0 1"});
  EXPECT_EQ(texts("SELECT id || ' ' || name FROM response_template_groups ORDER BY id"),
            (Texts{"1 thanks_5_short", "2 thanks_with_photo", "3 thanks_4_5_text", "4 size_smaller", "5 size_bigger",
                   "6 returned_apology", "7 neutral_3", "8 manual_low"}));
  // Appending '' turns the count into text, the form texts() reads. The groups hold 3 + 2 + 3 + 2
  // + 2 + 2 + 2 + 1 = 17 templates, and none of the eight is empty.
  EXPECT_EQ(texts("SELECT COUNT(*) || '' FROM response_templates GROUP BY group_id ORDER BY group_id"),
            (Texts{"3", "2", "3", "2", "2", "2", "2", "1"}));
  EXPECT_EQ(text("SELECT text FROM response_templates ORDER BY id LIMIT 1"),
            "Спасибо, {userName}! Рады, что вам понравилось 💚");
  // Priorities run 1 to 9 in id order, without gaps or repeats, so the other tests can pick a
  // single rule by its priority.
  EXPECT_EQ(texts("SELECT priority || '' FROM response_rules ORDER BY id"),
            (Texts{"1", "2", "3", "4", "5", "6", "7", "8", "9"}));
}

TEST_F(Seeds, RulesPointAtTheGroupsOfTheirTopic) {
  // The query ends in an open comparison, and each use appends a priority. The LEFT JOIN keeps
  // rules without a group, and ifnull() is needed because joining text with NULL would make the
  // whole line NULL.
  const std::string rule = "SELECT r.name || ' | ' || action || ' | ' || ifnull(g.name, 'NULL') FROM response_rules r "
                           "LEFT JOIN response_template_groups g ON g.id = r.template_group_id WHERE priority = ";
  EXPECT_EQ(text(rule + "1"), "Спам-ссылка/реклама конкурента | complain | NULL");
  EXPECT_EQ(text(rule + "9"), "1-2★ — отвечать вручную | manual | NULL");
  EXPECT_EQ(text(rule + "5"), "1-3★ + matching_size=smaller — извинение + рекомендация | suggest | size_smaller");
  EXPECT_EQ(text("SELECT matching_size FROM response_rules WHERE priority = 5"), "smaller");
  EXPECT_THAT(text("SELECT text_regex FROM response_rules WHERE priority = 1"), StartsWith("(?i)("));
  EXPECT_EQ(integer("SELECT COUNT(*) FROM response_rules WHERE text_regex IS NOT NULL"), 1);
  // The join above gives NULL for an id that matches no group as well; this counts the rules that
  // really have no id.
  EXPECT_EQ(integer("SELECT COUNT(*) FROM response_rules WHERE template_group_id IS NULL"), 2);
}

TEST_F(Seeds, EverySeededResponseRowHasOneTime) {
  // UNION drops duplicates, so a single result row means that all five columns hold the same time
  // in every row. An empty table would go unnoticed here, which is why the row counts are checked
  // elsewhere.
  EXPECT_EQ(texts("SELECT updated_at FROM response_settings UNION SELECT created_at FROM response_template_groups "
                  "UNION SELECT created_at FROM response_templates UNION SELECT created_at FROM response_rules "
                  "UNION SELECT updated_at FROM response_rules"),
            Texts{std::string(now_with_offset)});
}

TEST_F(Seeds, ResponseSeedLeavesAnExistingRuleSetAlone) {
  // One rule is left and the other three tables are emptied. The settings are filled again on
  // their own account, but groups and templates come only together with the rules: a single
  // remaining rule is enough to keep all of them out.
  run("DELETE FROM response_templates; DELETE FROM response_template_groups; DELETE FROM response_settings;"
      "DELETE FROM response_rules WHERE priority > 1;");
  ASSERT_TRUE(seed_v9(connection()));
  EXPECT_EQ(integer("SELECT COUNT(*) FROM response_settings"), 1);
  EXPECT_EQ(integer("SELECT COUNT(*) FROM response_template_groups"), 0);
  EXPECT_EQ(integer("SELECT COUNT(*) FROM response_templates"), 0);
  EXPECT_EQ(integer("SELECT COUNT(*) FROM response_rules"), 1);
}

TEST_F(Seeds, ResponseSeedKeepsAGroupOfTheSameName) {
  // With no rules left the seed runs in full and meets groups that already exist. It must find
  // them by name: "neutral_3" keeps id 7 and its changed description, the number of groups stays
  // 8, and the two new templates hang on the existing id.
  run("DELETE FROM response_rules; DELETE FROM response_templates;"
      "UPDATE response_template_groups SET description = 'своя' WHERE name = 'neutral_3';");
  ASSERT_TRUE(seed_v9(connection()));
  EXPECT_EQ(integer("SELECT COUNT(*) FROM response_template_groups"), 8);
  EXPECT_EQ(text("SELECT id || ' ' || description FROM response_template_groups WHERE name = 'neutral_3'"), "7 своя");
  EXPECT_EQ(integer("SELECT COUNT(*) FROM response_templates WHERE group_id = 7"), 2);
  EXPECT_EQ(integer("SELECT COUNT(*) FROM response_rules"), 9);
}

TEST_F(Seeds, WarehouseGeographyHasItsZones) {
  EXPECT_EQ(integer("SELECT COUNT(*) FROM wb_warehouse_geo WHERE is_active = 1"), 111);
  // The zones add up to 86 + 13 + 12 = 111, the same as the active rows above, so no warehouse is
  // inactive. "NULL" sorts first because Latin letters come before Cyrillic ones in SQLite's byte
  // order.
  EXPECT_EQ(texts("SELECT ifnull(unified_zone, 'NULL') || ' ' || COUNT(*) FROM wb_warehouse_geo GROUP BY unified_zone "
                  "ORDER BY 1"),
            (Texts{"NULL 86", "Восток 13", "Юг 12"}));
  // The zone is not part of the GROUP BY, so SQLite takes it from one row of each district, while
  // the count covers the whole district.
  EXPECT_EQ(texts("SELECT federal_district || ' ' || ifnull(unified_zone, 'NULL') || ' ' || COUNT(*) "
                  "FROM wb_warehouse_geo WHERE federal_district IN ('Зарубеж', 'СКФО', 'ДВФО') "
                  "GROUP BY federal_district ORDER BY 1"),
            (Texts{"ДВФО Восток 3", "Зарубеж NULL 13", "СКФО Юг 5"}));
  EXPECT_EQ(text("SELECT office_name FROM wb_warehouse_geo ORDER BY id LIMIT 1"), "СЦ Внуково");
  EXPECT_EQ(text("SELECT office_name FROM wb_warehouse_geo ORDER BY id DESC LIMIT 1"), "СЦ Шымкент Асар");
}

TEST_F(Seeds, StoresKeepTheirPublishedNamesAndCleanedOfficeNames) {
  EXPECT_EQ(integer("SELECT COUNT(*) FROM wb_stores_data"), 177);
  // The brackets make stray spaces visible. The name is kept as it is, while the office name loses
  // a separate "WB" and extra spaces: " Радумля 1 WB" becomes "Радумля 1". In "БайсеркеWB" the
  // letters are part of the word and stay.
  EXPECT_EQ(texts("SELECT wh_id || ' [' || name || '] ' || office_name FROM wb_stores_data "
                  "WHERE wh_id IN (300168, 215020, 305110, 50162327, 387235) ORDER BY wh_id"),
            (Texts{"215020 [БайсеркеWB] БайсеркеWB", "300168 [ Радумля 1 WB] Радумля 1",
                   "305110 [Красноярск Солонцовский СЦ  WB] Красноярск Солонцовский СЦ",
                   "387235 [Ташкент 1  WB] Ташкент 1", "50162327 [Красный Бор (Питер)  WB СГТ] Красный Бор (Питер) СГТ"}));
  EXPECT_EQ(integer("SELECT COUNT(*) FROM wb_stores_data WHERE type = 4"), 24);
  // Type 1 covers the remaining 177 - 24 - 3 = 150 stores, provided none has a NULL type, which
  // NOT IN would leave out as well.
  EXPECT_EQ(texts("SELECT wh_id || ' ' || type FROM wb_stores_data WHERE type NOT IN (1, 4) ORDER BY wh_id"),
            (Texts{"50129197 65", "50138743 16", "50164647 65"}));
  EXPECT_EQ(integer("SELECT COUNT(*) FROM wb_stores_data WHERE is_virtual = 1"), 65);
  EXPECT_EQ(integer("SELECT COUNT(*) FROM wb_stores_data WHERE country = 'RU'"), 156);
  EXPECT_EQ(integer("SELECT COUNT(*) FROM wb_stores_data WHERE country = 'KZ'"), 5);
  EXPECT_EQ(integer("SELECT transit FROM wb_stores_data WHERE wh_id = 387235"), 129);
  // This table keeps the clock's moment in whole seconds with a Z, unlike the response tables,
  // which keep the fraction and the offset.
  EXPECT_EQ(texts("SELECT DISTINCT synced_at FROM wb_stores_data"), Texts{std::string(now_whole_seconds_z)});
}

TEST_F(Seeds, DestinationsCarryTheirRegion) {
  EXPECT_EQ(integer("SELECT COUNT(*) FROM wb_dest_catalog"), 69);
  EXPECT_EQ(integer("SELECT COUNT(*) FROM wb_dest_catalog WHERE is_seo = 1"), 33);
  // A NULL in any of these columns would turn the joined text into NULL, so the one comparison
  // also proves that all seven are filled.
  EXPECT_EQ(text("SELECT region_id || ' | ' || region_name || ' | ' || city_name || ' | ' || address || ' | ' || "
                 "population_thousand || ' | ' || is_seo || ' | ' || federal_district FROM wb_dest_catalog "
                 "WHERE dest_id = -364001"),
            "1 | Москва | Москва Центр | Милютинский переулок | 13104 | 1 | ЦФО");
  EXPECT_EQ(text("SELECT region_id || ' ' || federal_district FROM wb_dest_catalog WHERE dest_id = 85"), "12 Зарубеж");
  // Both speed tables exist by version 13 but start without rows.
  EXPECT_EQ(integer("SELECT COUNT(*) FROM wb_warehouse_speed_snapshot"), 0);
  EXPECT_EQ(integer("SELECT COUNT(*) FROM wb_warehouse_speed_refresh"), 0);
}

TEST_F(Seeds, StoreAndDestinationSeedFillsOnlyTheEmptyTable) {
  // One table is emptied and the other marked. The seed has to judge each by itself: the 69
  // destinations come back, while a store written again would show a time other than 'earlier'.
  run("DELETE FROM wb_dest_catalog; UPDATE wb_stores_data SET synced_at = 'earlier';");
  ASSERT_TRUE(seed_v11(connection()));
  EXPECT_EQ(integer("SELECT COUNT(*) FROM wb_dest_catalog"), 69);
  EXPECT_EQ(texts("SELECT DISTINCT synced_at FROM wb_stores_data"), Texts{"earlier"});
}

TEST_F(Seeds, WarehouseSeedSkipsAFilledTable) {
  // A single row is enough for the table to count as filled; the other 110 are not brought back.
  run("DELETE FROM wb_warehouse_geo WHERE id > 1");
  ASSERT_TRUE(seed_v10(connection()));
  EXPECT_EQ(integer("SELECT COUNT(*) FROM wb_warehouse_geo"), 1);
}

TEST_F(Seeds, CursorResetKeepsTheOverlap) {
  // All four progress columns are filled in every row first, so that the NULLs found afterwards
  // can only come from the reset.
  run("UPDATE sync_cursors SET last_success_date = '2025-03-01', last_cursor_token = 't', "
      "last_attempt_at = '2025-03-02T00:00:00Z', last_error = 'boom'");
  auto reset = reset_sync_cursors(connection());
  ASSERT_TRUE(reset) << reset.error().message();
  // The function returns the number of cursors it reset, here one for each of the six endpoints.
  EXPECT_EQ(*reset, 6);
  EXPECT_EQ(integer("SELECT COUNT(*) FROM sync_cursors WHERE last_success_date IS NULL AND last_cursor_token IS NULL "
                    "AND last_attempt_at IS NULL AND last_error IS NULL"),
            6);
  EXPECT_EQ(texts("SELECT overlap_days || '' FROM sync_cursors ORDER BY rowid"), (Texts{"7", "3", "3", "3", "0", "3"}));
}

}  // namespace
}  // namespace quillon::vault::test
