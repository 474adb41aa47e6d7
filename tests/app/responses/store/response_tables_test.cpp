// The response tables through their commands: the seed as read back, the JSON forms of the rows,
// the save stamps, the argument refusals, the limits and pattern refusals, the reorder and the group deletion.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/responses/store/rules_store.h"
#include "app/responses/store/settings_store.h"
#include "core/json/json.h"
#include "core/json/value.h"
#include "tests/app/responses/responses_test_support.h"

namespace quillon::responses::test {
namespace {

// The integer or text under `key` of every object of the array `answer`, joined by ",".
std::string column(const std::string& answer, const std::string& key) {
  // The answer must be a JSON array of objects that all hold `key`; the results of get_if are used
  // without a check.
  const auto value = json::read<json::Value>(answer, json::Use::stored_data).value();
  std::string joined;
  for (const auto& row : *value.get_if<json::Value::Array>()) {
    const json::Value& cell = row.get_if<json::Value::Object>()->at(key);
    if (!joined.empty()) joined += ",";
    // Text goes in bare and anything else as JSON, so the names read a,b and the ids 1,2. A comma
    // inside a text would look like a separator.
    if (const auto* text = cell.get_if<std::string>()) {
      joined += *text;
    } else {
      joined += json::write(cell).value();
    }
  }
  return joined;
}

class ResponseTables : public ResponsesTest {};

TEST_F(ResponseTables, TheSeedReadsBackInItsOrderWithEveryKey) {
  const std::string groups = ok("get_response_template_groups");
  EXPECT_EQ(column(groups, "id"), "1,2,3,4,5,6,7,8");
  EXPECT_EQ(column(groups, "name"),
            "thanks_5_short,thanks_with_photo,thanks_4_5_text,size_smaller,size_bigger,returned_apology,neutral_3,"
            "manual_low");
  const std::string templates = ok("get_response_templates");
  EXPECT_EQ(column(templates, "id"), "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17");
  EXPECT_EQ(column(templates, "group_id"), "1,1,1,2,2,3,3,3,4,4,5,5,6,6,7,7,8");
  const std::string rules = ok("get_response_rules");
  EXPECT_EQ(column(rules, "priority"), "1,2,3,4,5,6,7,8,9");
  // Only the start of the answer is compared, up to the comma that leads to the second rule.
  // Doubled braces stand for single ones in fmt, and {0} puts the seed stamp in both places. The j
  // delimiter is needed because the pattern itself ends in )" and would close a plain raw string.
  EXPECT_TRUE(rules.starts_with(fmt::format(
      R"j([{{"id":1,"name":"Спам-ссылка/реклама конкурента","priority":1,"enabled":true,"rating_min":null,)j"
      R"j("rating_max":null,"has_text":true,"has_photo":null,"matching_size":null,"order_status":null,)j"
      R"j("bable_keywords_json":null,"text_regex":"(?i)(wildberries\\.ru/seller=|купи у нас|t\\.me/|telegram\\.me/|)j"
      R"j(ozon\\.ru|яндекс\\.маркет)","nm_id_filter_json":null,"subject_filter_json":null,"action":"complain",)j"
      R"j("template_group_id":null,"seller_id":1,"created_at":"{0}","updated_at":"{0}"}},)j",
      seed_stamp)))
      << rules.substr(0, 600);

  // Stops just before the value of updated_at, so that the same text serves for the seeded row and
  // for the answer without a row.
  const std::string settings_tail =
      R"("seller_id":1,"auto_send_enabled":false,"auto_send_delay_minutes":10,"daily_auto_send_cap":50,)"
      R"("daily_count_today":0,"daily_count_date":null,"catch_up_mode":false,"catch_up_started_at":null,)"
      R"("template_variability_random":true,"updated_at":)";
  EXPECT_EQ(ok("get_response_settings"), "{" + settings_tail + "\"" + std::string(seed_stamp) + "\"}");
  // Without a row the command still answers with the same defaults, and only the stamp becomes
  // empty.
  run("DELETE FROM response_settings");
  EXPECT_EQ(ok("get_response_settings"), "{" + settings_tail + "\"\"}");
}

TEST_F(ResponseTables, SavesStampWhatTheyStore) {
  const std::string now = "2026-12-15T12:00:00+00:00";
  EXPECT_EQ(ok("save_response_rule",
               R"({"rule":{"name":"r","priority":1,"action":"manual","created_at":"","updated_at":""}})"),
            "10");
  // The payload left out enabled and seller_id, which are stored as 1 and 1. Both empty stamps are
  // filled from the fake clock.
  EXPECT_EQ(rows("SELECT enabled, seller_id, created_at, updated_at FROM response_rules WHERE id = 10"),
            std::vector<std::string>{"1|1|" + now + "|" + now});
  // Moves the clock so that a new updated_at can be told from the created_at that must stay.
  fake_clock().advance(std::chrono::minutes{1});
  EXPECT_EQ(ok("save_response_rule", fmt::format(R"({{"rule":{{"id":10,"name":"r2","priority":1,"action":"manual",)"
                                                 R"("created_at":"{}","updated_at":"","seller_id":0}}}})",
                                                 now)),
            "10");
  // The seller_id of 0 in the payload does not reach the row, which still belongs to seller 1. The
  // created_at sent back is kept, and updated_at is a minute later.
  EXPECT_EQ(rows("SELECT name, seller_id, created_at, updated_at FROM response_rules WHERE id = 10"),
            std::vector<std::string>{"r2|1|" + now + "|2026-12-15T12:01:00+00:00"});
  // An id without a row is answered like a successful save, but no row is created. A caller can't
  // tell from the answer that nothing was stored.
  EXPECT_EQ(ok("save_response_rule",
               R"({"rule":{"id":77,"name":"r","priority":1,"action":"manual","created_at":"","updated_at":""}})"),
            "77");
  EXPECT_EQ(integer("SELECT count(*) FROM response_rules WHERE id = 77"), 0);

  EXPECT_EQ(ok("save_response_template_group", R"({"group":{"name":"g","created_at":""}})"), "9");
  // A created_at that isn't empty is stored as sent, even the "x" here, which is no time at all.
  EXPECT_EQ(ok("save_response_template", R"({"template":{"group_id":9,"text":"Спасибо!","created_at":"x"}})"), "18");
  EXPECT_EQ(rows("SELECT group_id, enabled, use_count, created_at FROM response_templates WHERE id = 18"),
            std::vector<std::string>{"9|1|0|x"});
  EXPECT_EQ(ok("save_response_settings", R"({"settings":{"seller_id":7,"daily_auto_send_cap":5,"updated_at":""}})"),
            "null");
  // The query has no WHERE, so it also shows that the payload's seller 7 changed the row of seller
  // 1 and did not add a second one.
  EXPECT_EQ(rows("SELECT seller_id, daily_auto_send_cap, updated_at FROM response_settings"),
            std::vector<std::string>{"1|5|2026-12-15T12:01:00+00:00"});
}

// A command that must fail, with the full error text it must give.
struct Refusal {
  std::string command;
  std::string payload;
  std::string error;
};

TEST_F(ResponseTables, ArgumentsThatDoNotFitAreRefusedBeforeAnythingIsStored) {
  const std::string rule = "invalid args `rule` for command `save_response_rule`: ";
  // The priority 3000000000 is valid JSON but lies above 2147483647, the largest i32. A row may
  // also come as an array of its fields in order. The group has five of them, so four elements are
  // too few and six too many, each with its own message.
  const Refusal cases[] = {
      {"save_response_rule", R"({"rule":{"priority":1,"action":"manual","created_at":"","updated_at":""}})",
       rule + "missing field `name`"},
      {"save_response_rule",
       R"({"rule":{"name":"r","priority":3000000000,"action":"manual","created_at":"","updated_at":""}})",
       rule + "invalid value: integer `3000000000`, expected i32"},
      {"save_response_rule", R"({})", rule + "command save_response_rule missing required key rule"},
      {"delete_response_rule", R"({"id":"5"})",
       "invalid args `id` for command `delete_response_rule`: invalid type: string \"5\", expected i64"},
      {"save_response_template_group", R"({"group":[0,"a",null,1]})",
       "invalid args `group` for command `save_response_template_group`: invalid length 4, expected struct "
       "ResponseTemplateGroupRow with 5 elements"},
      {"save_response_template_group", R"({"group":[0,"a",null,1,"x",6]})",
       "invalid args `group` for command `save_response_template_group`: invalid length 6, expected fewer elements "
       "in array"},
      {"save_response_settings", R"({"settings":{}})",
       "invalid args `settings` for command `save_response_settings`: missing field `updated_at`"},
  };
  for (const Refusal& c : cases) EXPECT_EQ(refused(c.command, c.payload), c.error) << c.payload;
  EXPECT_NE(refused("save_response_rule",
                    R"({"rule":{"name":"r","priority":1,"enabled":1,"action":"manual","created_at":"","updated_at":""}})")
                .find("invalid type: integer `1`, expected a boolean"),
            std::string::npos);
  // The seed has 9 rules and 8 groups, so unchanged counts show that no refused save left a row
  // behind.
  EXPECT_EQ(integer("SELECT count(*) FROM response_rules"), 9);
  EXPECT_EQ(integer("SELECT count(*) FROM response_template_groups"), 8);
}

// A rule with `name` and `regex` (none when empty), as save_response_rule takes it.
std::string rule_payload(const std::string& name, const std::string& regex = "") {
  // The pattern is put between quotes without escaping, so it must hold no quote or backslash. An
  // empty `regex` becomes null, so this helper can't send an empty pattern.
  const std::string pattern = regex.empty() ? "null" : "\"" + regex + "\"";
  return fmt::format(R"({{"rule":{{"name":"{}","priority":1,"action":"manual","text_regex":{},"created_at":"","updated_at":""}}}})",
                     name, pattern);
}

// Repeats whole pieces, so a letter of several bytes stays intact: 100 times "я" is 100 characters
// but 200 bytes.
std::string repeated(std::string_view piece, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

TEST_F(ResponseTables, ANameOrTextOverItsLimitAndAPatternThatDoesNotCompileAreRefusedInRussian) {
  const std::string not_compiled = "Регулярное выражение не компилируется: ";
  // Limits and positions count characters, not bytes. In "ёж)" the extra bracket comes after
  // character 2, although four bytes precede it. In "[я-а]" the range is complete after character
  // 4. With 300 nested brackets the refusal comes at the 251st. 5001 hearts are one character too
  // many, at four bytes each.
  const Refusal cases[] = {
      {"save_response_rule", rule_payload(repeated("я", 101)), "Название правила длиннее 100 символов"},
      {"save_response_rule", rule_payload("r", "(((((((((("), not_compiled + "нет закрывающей скобки ), в конце выражения"},
      {"save_response_rule", rule_payload("r", "ёж)"), not_compiled + "лишняя закрывающая скобка ), после символа 2"},
      {"save_response_rule", rule_payload("r", "*спам"), not_compiled + "повторению нечего повторять, в начале выражения"},
      {"save_response_rule", rule_payload("r", "[я-а]"), not_compiled + "диапазон в [] стоит не по порядку, после символа 4"},
      {"save_response_rule", rule_payload("r", "[абв"), not_compiled + "нет закрывающей скобки ], в конце выражения"},
      {"save_response_rule", rule_payload("r", repeated("(", 300) + repeated(")", 300)),
       not_compiled + "скобки вложены слишком глубоко, после символа 251"},
      {"save_response_template_group", fmt::format(R"({{"group":{{"name":"{}","created_at":""}}}})", repeated("g", 101)),
       "Название группы длиннее 100 символов"},
      {"save_response_template",
       fmt::format(R"({{"template":{{"group_id":1,"text":"{}","created_at":""}}}})", repeated("💚", 5001)),
       "Текст шаблона длиннее 5000 символов"},
  };
  for (const Refusal& c : cases) EXPECT_EQ(refused(c.command, c.payload), c.error) << c.payload.substr(0, 200);
  EXPECT_EQ(integer("SELECT count(*) FROM response_rules"), 9);
  EXPECT_EQ(integer("SELECT count(*) FROM response_template_groups"), 8);
  EXPECT_EQ(integer("SELECT count(*) FROM response_templates"), 17);

  // At the limits, and a pattern that compiles, are stored as given.
  EXPECT_EQ(ok("save_response_rule", rule_payload(repeated("я", 100), "(?i)spam|купи у нас")), "10");
  // SQLite's length() counts the characters of a text, so 100 here means that no letter of the
  // name was cut.
  EXPECT_EQ(rows("SELECT length(name), text_regex FROM response_rules WHERE id = 10"),
            std::vector<std::string>{"100|(?i)spam|купи у нас"});
  EXPECT_EQ(ok("save_response_template_group", fmt::format(R"({{"group":{{"name":"{}","created_at":""}}}})", repeated("g", 100))),
            "9");
  EXPECT_EQ(ok("save_response_template",
               fmt::format(R"({{"template":{{"group_id":1,"text":"{}","created_at":""}}}})", repeated("💚", 5000))),
            "18");
}

TEST_F(ResponseTables, ReorderAndGroupDeletionAreWholeAndLeaveRulesAlone) {
  // Each id gets its place in the list as priority: 9 becomes 1 and 5 becomes 2. There is no rule
  // 12, and that neither fails the command nor undoes the other two changes.
  EXPECT_EQ(ok("reorder_response_rules", R"({"ids":[9,5,12]})"), "null");
  EXPECT_EQ(rows("SELECT id, priority FROM response_rules WHERE id IN (5, 9) ORDER BY id"),
            (std::vector<std::string>{"5|2", "9|1"}));
  EXPECT_EQ(ok("reorder_response_rules", R"({"ids":[]})"), "null");

  EXPECT_EQ(ok("delete_response_template_group", R"({"id":1})"), "null");
  // Templates 1 to 3 are the seeded ones of group 1 and go together with it.
  EXPECT_EQ(integer("SELECT count(*) FROM response_templates WHERE id <= 3"), 0);
  EXPECT_EQ(integer("SELECT count(*) FROM response_template_groups WHERE id = 1"), 0);
  // Rule 2 keeps pointing at the deleted group, so code that reads template_group_id must expect a
  // group that no longer exists.
  EXPECT_EQ(integer("SELECT template_group_id FROM response_rules WHERE id = 2"), 1);
  // Deleting an id that has no row succeeds quietly, for groups as for rules.
  EXPECT_EQ(ok("delete_response_template_group", R"({"id":99})"), "null");
  EXPECT_EQ(ok("delete_response_rule", R"({"id":99})"), "null");

  // Group 2 has templates 4 and 5. Once 5 is disabled, the list for the group leaves it out, while
  // the full list still shows it.
  run("UPDATE response_templates SET enabled = 0 WHERE id = 5");
  EXPECT_EQ(column(ok("list_response_templates_for_group", R"({"groupId":2})"), "id"), "4");
  EXPECT_EQ(column(ok("get_response_templates"), "id"), "4,5,6,7,8,9,10,11,12,13,14,15,16,17");
}

TEST_F(ResponseTables, TheDailyCountStartsAgainOnAnotherDay) {
  run("UPDATE response_settings SET daily_count_date = '2026-12-14', daily_count_today = 37");
  // The stored date is the day before, so the 37 is dropped and this send counts as the first of
  // the new day.
  EXPECT_EQ(increment_daily_send_count(db(), 1, "2026-12-15"), 1);
  run("UPDATE response_settings SET daily_count_today = 37");
  // The call above has moved the stored date to the 15th, so the same 37 now goes up by one.
  EXPECT_EQ(increment_daily_send_count(db(), 1, "2026-12-15"), 38);
  EXPECT_EQ(rows("SELECT daily_count_date, updated_at FROM response_settings"),
            std::vector<std::string>{"2026-12-15|2026-12-15T12:00:00+00:00"});
  run("DELETE FROM response_settings");
  // Without a settings row the answer is 1, but no row is created to hold the count.
  EXPECT_EQ(increment_daily_send_count(db(), 1, "2026-12-15"), 1);
  EXPECT_EQ(integer("SELECT count(*) FROM response_settings"), 0);
}

TEST_F(ResponseTables, AStoredValueOutOfItsRangeFailsTheWholeList) {
  // SQLite stores this number without complaint, as its integers have 64 bits. It fails only on
  // reading, where the priority must fit in an i32, and then the eight sound rules are not
  // returned either.
  run("UPDATE response_rules SET priority = 3000000000 WHERE id = 4");
  const auto rules = list_response_rules(db(), 1);
  // Stops the test here on success, because error() below may only be read from a failed result.
  ASSERT_FALSE(rules.has_value());
  // The command passes on the store's message unchanged.
  EXPECT_EQ(refused("get_response_rules"), rules.error().message);
}

}  // namespace
}  // namespace quillon::responses::test
