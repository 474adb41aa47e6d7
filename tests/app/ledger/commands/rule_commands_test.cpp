// The mapping rules through their commands and the reclassification that applies them: the list
// with category names, what the table refuses, which rows a pass touches and counts, and what stays
// after a failure part-way.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/commands/command_test_support.h"

namespace quillon::ledger {
namespace {

using RuleCommands = app::test::CommandTest;

TEST_F(RuleCommands, RulesListWithTheirCategorysNameAndGoWithTheirCategory) {
  // The category_name sent with a rule is not stored. The listing takes the name from category 14
  // and shows "Аренда" in place of the "мусор" sent here.
  EXPECT_EQ(ok("dds_save_mapping_rule",
               R"({"rule":{"match_field":"description_contains","match_value":"АРЕНДА","category_id":14,)"
               R"("category_name":"мусор"}})"),
            "1");
  EXPECT_EQ(ok("dds_get_mapping_rules"),
            R"([{"id":1,"match_field":"description_contains","match_value":"АРЕНДА","category_id":14,"priority":0,)"
            R"("category_name":"Аренда"}])");
  // An unknown category passes the reading of the arguments and is refused by the table. The next
  // call, which has no category_id at all, is refused earlier and so gets the argument message.
  EXPECT_EQ(refused("dds_save_mapping_rule",
                    R"({"rule":{"match_field":"x","match_value":"y","category_id":9999}})"),
            "Ошибка: FOREIGN KEY constraint failed");
  EXPECT_EQ(refused("dds_save_mapping_rule", R"({"rule":{"match_field":"x","match_value":"y"}})"),
            "invalid args `rule` for command `dds_save_mapping_rule`: missing field `category_id`");

  // The array gives id, match_field, match_value, category_id and priority. Id 2 shows that the
  // two refused saves took none, and "other" is accepted as a match_field just as it stands.
  EXPECT_EQ(ok("dds_save_mapping_rule", R"({"rule":[null,"other","y",6,5]})"), "2");
  // An id of an existing rule makes this an update: rule 1 moves from priority 0 to 5, level with
  // rule 2.
  EXPECT_EQ(ok("dds_save_mapping_rule", R"({"rule":[1,"description_contains","АРЕНДА",14,5]})"), "1");
  EXPECT_EQ(rows("SELECT id, priority FROM dds_mapping_rules ORDER BY id"),
            (std::vector<std::string>{"1|5", "2|5"}));
  // With both priorities at 5, the rule with the smaller id is listed first.
  EXPECT_TRUE(ok("dds_get_mapping_rules").starts_with(R"([{"id":1,)"));

  // A deleted category takes its rules with it: rule 1 disappears and is not kept with an empty
  // category. Rule 2 points to category 6 and stays.
  EXPECT_EQ(ok("dds_delete_category", R"({"id":14})"), "null");
  EXPECT_EQ(ok("dds_get_mapping_rules"),
            R"([{"id":2,"match_field":"other","match_value":"y","category_id":6,"priority":5,)"
            R"("category_name":"Выручка WB"}])");
  EXPECT_EQ(ok("dds_delete_mapping_rule", R"({"id":2})"), "null");
  // The second delete finds no rule and still answers null, so repeating a delete does no harm.
  EXPECT_EQ(ok("dds_delete_mapping_rule", R"({"id":2})"), "null");
  EXPECT_EQ(ok("dds_get_mapping_rules"), "[]");
}

TEST_F(RuleCommands, ReclassificationCountsTheRowsARuleMatched) {
  // Row 1 contains the rule's word in another letter case, row 2 only an inflected form of it, and
  // row 3 already has category 8.
  run("INSERT INTO dds_transactions (id, date, direction, amount, category_id, description) VALUES "
      "(1, '2024-03-01', 'expense', 1, NULL, 'Аренда склада'), (2, '2024-03-01', 'expense', 1, NULL, 'оплата аренды'), "
      "(3, '2024-03-01', 'expense', 1, 8, 'Прочее')");
  // With no rules both kinds of pass count 0, and the full pass leaves row 3 its category instead
  // of clearing it.
  EXPECT_EQ(ok("dds_reclassify_transactions"), "0");
  EXPECT_EQ(ok("dds_reclassify_transactions", R"({"onlyUncategorized":false})"), "0");
  EXPECT_EQ(rows("SELECT id, category_id FROM dds_transactions ORDER BY id"),
            (std::vector<std::string>{"1|NULL", "2|NULL", "3|8"}));

  // "АРЕНДА" has to match "Аренда склада", so the comparison ignores case for Cyrillic too.
  // "оплата аренды" does not contain the word and stays unmatched.
  ok("dds_save_mapping_rule", R"({"rule":{"match_field":"description_contains","match_value":"АРЕНДА","category_id":14}})");
  // A null flag works like an omitted one: the pass looks only at rows without a category.
  EXPECT_EQ(ok("dds_reclassify_transactions", R"({"onlyUncategorized":null})"), "1");
  EXPECT_EQ(ok("dds_reclassify_transactions"), "0");
  // The full pass counts 1 although row 1 already has category 14: the answer is the number of
  // rows a rule matched, not the number that changed. Row 3 matches no rule and keeps category 8.
  EXPECT_EQ(ok("dds_reclassify_transactions", R"({"onlyUncategorized":false})"), "1");
  EXPECT_EQ(rows("SELECT id, category_id FROM dds_transactions ORDER BY id"),
            (std::vector<std::string>{"1|14", "2|NULL", "3|8"}));
  EXPECT_EQ(refused("dds_reclassify_transactions", R"({"onlyUncategorized":1})"),
            "invalid args `onlyUncategorized` for command `dds_reclassify_transactions`: invalid type: integer `1`, "
            "expected a boolean");
}

TEST_F(RuleCommands, ReclassificationReadsTheCounterpartysNameAndInn) {
  // Counterparty 1 has a name, counterparty 2 has an empty name and the exact INN, and transaction
  // 3 has no counterparty, so each row tests a different way through the rules.
  run("INSERT INTO dds_counterparties (id, name, inn) VALUES (1, 'ООО Ромашка', ' 7701'), (2, '', '7701');"
      "INSERT INTO dds_transactions (id, date, direction, amount, counterparty_id, description) VALUES "
      "(1, '2024-03-01', 'expense', 1, 1, ''), (2, '2024-03-01', 'expense', 1, 2, ''), "
      "(3, '2024-03-01', 'expense', 1, NULL, '')");
  // An empty match value is contained in any text, so this rule takes row 1. Row 2 shows that an
  // empty name is not matched even so: it goes on to the INN rule and gets category 7.
  ok("dds_save_mapping_rule", R"({"rule":{"match_field":"counterparty_name_contains","match_value":"","category_id":6}})");
  ok("dds_save_mapping_rule", R"({"rule":{"match_field":"counterparty_inn","match_value":"7701","category_id":7}})");
  EXPECT_EQ(ok("dds_reclassify_transactions"), "2");
  // Row 3 has no counterparty to read, so neither rule applies and it is not counted.
  EXPECT_EQ(rows("SELECT id, category_id FROM dds_transactions ORDER BY id"),
            (std::vector<std::string>{"1|6", "2|7", "3|NULL"}));
}

TEST_F(RuleCommands, AFailurePartWayKeepsTheUpdatesBeforeIt) {
  // The trigger makes the database itself refuse the update of row 2, which stops the pass between
  // a row already updated and one not yet reached.
  run("INSERT INTO dds_transactions (id, date, direction, amount, description) VALUES "
      "(1, '2024-03-01', 'expense', 1, 'аренда'), (2, '2024-03-01', 'expense', 1, 'аренда'), "
      "(3, '2024-03-01', 'expense', 1, 'аренда');"
      "CREATE TRIGGER refuse_second BEFORE UPDATE OF category_id ON dds_transactions WHEN OLD.id = 2 "
      "BEGIN SELECT RAISE(ABORT, 'второй нельзя'); END;");
  ok("dds_save_mapping_rule", R"({"rule":{"match_field":"description_contains","match_value":"аренда","category_id":14}})");
  // The caller gets the trigger's own message behind the usual prefix, not a count of the rows
  // done so far.
  EXPECT_EQ(refused("dds_reclassify_transactions"), "Ошибка: второй нельзя");
  // Each update stands by itself: row 1 keeps category 14, row 2 was refused, and row 3 was never
  // reached because the pass ends at the first error.
  EXPECT_EQ(rows("SELECT id, category_id FROM dds_transactions ORDER BY id"),
            (std::vector<std::string>{"1|14", "2|NULL", "3|NULL"}));
  // Nothing is left open: the next writer commits on its own.
  EXPECT_EQ(ok("dds_save_transaction", R"({"tx":{"date":"2024-03-02","direction":"income","amount":1}})"), "4");
}

}  // namespace
}  // namespace quillon::ledger
