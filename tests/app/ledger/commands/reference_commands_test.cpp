// The ledger's accounts, categories and counterparties through their commands on a migrated vault
// database: the seeds, saving by id, what the tables refuse, and what a delete does to the rows
// that refer to the deleted one.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/ledger/records/reference_rows.h"
#include "app/ledger/store/reference_store.h"
#include "core/json/json.h"
#include "tests/app/commands/command_test_support.h"

namespace quillon::ledger {
namespace {

using ReferenceCommands = app::test::CommandTest;

// Parses a list command's JSON answer back into rows of type T. A body that does not parse is
// reported with its text and yields an empty vector, so the test runs on; callers assert the size
// before they use front(), back() or an index.
template <class T>
std::vector<T> listed(std::string_view body) {
  auto rows = json::read<std::vector<T>>(body, json::Use::arguments);
  EXPECT_TRUE(rows) << body;
  return rows ? *rows : std::vector<T>{};
}

constexpr std::string_view seeded_first_account =
    R"({"id":1,"name":"Точка Банк","account_num":null,"bank_bic":null,"acc_type":"bank","sort_order":10,"is_active":true})";

TEST_F(ReferenceCommands, ANewVaultListsTheTenAccountsAndTheTwoLevelCategoryTree) {
  const std::string accounts = ok("dds_get_accounts");
  // The comma after the first account is part of the expected prefix, so the check also shows that
  // another row follows it.
  EXPECT_TRUE(accounts.starts_with("[" + std::string(seeded_first_account) + ",")) << accounts;
  const auto account_rows = listed<DdsAccountRow>(accounts);
  ASSERT_EQ(account_rows.size(), 10u);
  // The first seed has sort order 10 and the last 100, so the two checks together pin both ends of
  // the list.
  EXPECT_EQ(account_rows.back().name, "Фонд развития");
  EXPECT_EQ(account_rows.back().acc_type, "fund");
  EXPECT_EQ(account_rows.back().sort_order, 100);

  const std::string categories = ok("dds_get_categories");
  EXPECT_TRUE(categories.starts_with(
      R"([{"id":1,"parent_id":null,"name":"Выручка","flow_type":"income","pnl_group":"Revenue","sort_order":10},)"))
      << categories;
  // Matching two neighbouring rows as one string proves their order. Category 5 is a root with
  // sort order 50 and category 6 a child of 1 with sort order 10, so the parent decides before the
  // sort order does.
  EXPECT_NE(categories.find(
                R"({"id":5,"parent_id":null,"name":"Переводы","flow_type":"transfer","pnl_group":"","sort_order":50},)"
                R"({"id":6,"parent_id":1,"name":"Выручка WB","flow_type":"income","pnl_group":"Revenue","sort_order":10})"),
            std::string::npos)
      << categories;
  const auto category_rows = listed<DdsCategoryRow>(categories);
  ASSERT_EQ(category_rows.size(), 22u);
  // A root has no parent and counts as 0, below the real ids, so the roots must come first and the
  // children after them, grouped by rising parent id. The loop starts at 1 because each step looks
  // back at the row before.
  for (std::size_t i = 1; i < category_rows.size(); ++i) {
    EXPECT_LE(category_rows[i - 1].parent_id.value_or(0), category_rows[i].parent_id.value_or(0)) << i;
  }
}

TEST_F(ReferenceCommands, SavingAnAccountInsertsWithoutAnIdAndUpdatesWithOne) {
  // A new account gets the next id after the ten seeds, and the answer is that id as plain JSON.
  EXPECT_EQ(ok("dds_save_account", R"({"account":{"name":"Тест","acc_type":"bank"}})"), "11");
  // The omitted sort order is stored as 0, which puts account 11 ahead of the first seed with its
  // 10. The other omitted fields come back as null, and is_active as true.
  EXPECT_TRUE(ok("dds_get_accounts")
                  .starts_with(R"([{"id":11,"name":"Тест","account_num":null,"bank_bic":null,"acc_type":"bank",)"
                               R"("sort_order":0,"is_active":true},)"));
  // Without an id the save is an insert, so repeating the name breaks the table's unique
  // constraint instead of updating account 11.
  EXPECT_EQ(refused("dds_save_account", R"({"account":{"name":"Тест","acc_type":"bank"}})"),
            "Ошибка: UNIQUE constraint failed: dds_accounts.name");

  // A save with an id that no row has answers that id and changes nothing. Id 0 behaves the same:
  // it is an id like 999, not a request for a new row. Comparing the whole table before and after
  // would show an insert as well as a stray update.
  const auto before = rows("SELECT * FROM dds_accounts ORDER BY id");
  EXPECT_EQ(ok("dds_save_account", R"({"account":{"id":999,"name":"Y","acc_type":"bank"}})"), "999");
  EXPECT_EQ(ok("dds_save_account", R"({"account":{"id":0,"name":"Y","acc_type":"bank"}})"), "0");
  EXPECT_EQ(rows("SELECT * FROM dds_accounts ORDER BY id"), before);

  // A row may also be sent as an array, its values in the order in which the listing writes the
  // keys: id, name, account_num, bank_bic, acc_type, sort_order, is_active.
  EXPECT_EQ(ok("dds_save_account",
               R"({"account":[11,"Тест 2","40702810",null,"cash",5,false]})"),
            "11");
  // The helper joins the columns with a bar and writes NULL for a null. The boolean false is
  // stored as 0.
  EXPECT_EQ(rows("SELECT name, account_num, bank_bic, acc_type, sort_order, is_active FROM dds_accounts WHERE id = 11"),
            std::vector<std::string>{"Тест 2|40702810|NULL|cash|5|0"});
}

TEST_F(ReferenceCommands, RefusedArgumentsWriteNothing) {
  struct Case {
    std::string_view command;
    std::string_view payload;
    std::string_view answer;
  };
  // The payloads cover a missing field, a number for a boolean, a repeated key, a missing
  // argument, an array that is too short, a fraction for an integer and a string for an integer.
  // Each answer is compared whole, so the wording, with the argument and the command it names, is
  // part of what callers rely on.
  const Case cases[] = {
      {"dds_save_account", R"({"account":{"name":"X"}})",
       "invalid args `account` for command `dds_save_account`: missing field `acc_type`"},
      {"dds_save_account", R"({"account":{"name":"X","acc_type":"bank","is_active":1}})",
       "invalid args `account` for command `dds_save_account`: invalid type: integer `1`, expected a boolean"},
      {"dds_save_account", R"({"account":{"name":"A","name":"B","acc_type":"bank"}})",
       "invalid args `account` for command `dds_save_account`: duplicate field `name`"},
      {"dds_delete_account", "{}",
       "invalid args `id` for command `dds_delete_account`: command dds_delete_account missing required key id"},
      {"dds_save_category", R"({"category":[]})",
       "invalid args `category` for command `dds_save_category`: invalid length 0, expected struct DdsCategoryRow "
       "with 6 elements"},
      {"dds_save_category", R"({"category":{"name":"X","sort_order":2.5}})",
       "invalid args `category` for command `dds_save_category`: invalid type: floating point `2.5`, expected i64"},
      {"dds_save_counterparty", R"({"counterparty":{"inn":"1"}})",
       "invalid args `counterparty` for command `dds_save_counterparty`: missing field `name`"},
      {"dds_delete_counterparty", R"({"id":"1"})",
       "invalid args `id` for command `dds_delete_counterparty`: invalid type: string \"1\", expected i64"},
  };
  for (const auto& [command, payload, answer] : cases) EXPECT_EQ(refused(command, payload), answer) << payload;
  // Ten accounts, 22 categories and no counterparties are what a new vault starts with, so equal
  // counts mean that none of the refused calls left a row.
  EXPECT_EQ(integer("SELECT count(*) FROM dds_accounts"), 10);
  EXPECT_EQ(integer("SELECT count(*) FROM dds_categories"), 22);
  EXPECT_EQ(integer("SELECT count(*) FROM dds_counterparties"), 0);
  // This is the payload refused above for its sort order of 2.5, now with a whole number. It is
  // accepted and takes id 23, the next after the 22 seeds.
  EXPECT_EQ(ok("dds_save_category", R"({"category":{"name":"X","sort_order":2}})"), "23");
}

TEST_F(ReferenceCommands, DeletingAnAccountKeepsItsTransactionsAndTheDefaultsComeBackOnReopening) {
  // Account 1 is the source of the first transaction and the target of the second, so deleting it
  // has to clear both referring columns.
  run("INSERT INTO dds_transactions (date, direction, amount, account_id, to_account_id) VALUES "
      "('2024-03-10', 'income', 5, 1, NULL), ('2024-03-11', 'transfer', 6, 2, 1);");
  // Deleting an id that does not exist is no error; it answers null like a real delete.
  EXPECT_EQ(ok("dds_delete_account", R"({"id":999})"), "null");
  EXPECT_EQ(ok("dds_delete_account", R"({"id":1})"), "null");
  // Both transactions survive with their references to account 1 set to NULL, while the second
  // keeps account 2, which still exists at this point.
  EXPECT_EQ(rows("SELECT id, account_id, to_account_id FROM dds_transactions ORDER BY id"),
            (std::vector<std::string>{"1|NULL|NULL", "2|2|NULL"}));
  // Account 1 is already gone, so ids 2 to 10 are the remaining seeds, and the list is then empty.
  for (int id = 2; id <= 10; ++id) ok("dds_delete_account", R"({"id":)" + std::to_string(id) + "}");
  EXPECT_EQ(ok("dds_get_accounts"), "[]");

  // A second connection to the same file runs the opening steps again, and these put the ten
  // default accounts back into the emptied table. The list is read from that connection through
  // the store function, not through a command.
  auto reopened = db::test::open_or_fail(path());
  ASSERT_TRUE(reopened);
  const auto accounts = get_dds_accounts(*reopened);
  ASSERT_TRUE(accounts) << accounts.error().message;
  ASSERT_EQ(accounts->size(), 10u);
  // AUTOINCREMENT gives the seeds new ids.
  EXPECT_EQ(json::write(accounts->front()).value(),
            R"({"id":11,"name":"Точка Банк","account_num":null,"bank_bic":null,"acc_type":"bank","sort_order":10,)"
            R"("is_active":true})");
}

TEST_F(ReferenceCommands, CategoriesAreRefusedByTheirKeysAndADeletedParentLiftsItsArticles) {
  EXPECT_EQ(refused("dds_save_category", R"({"category":{"parent_id":999,"name":"X"}})"),
            "Ошибка: FOREIGN KEY constraint failed");
  // The seeds already have this name under parent 1. It is accepted here because the row has no
  // parent: a name has to be unique among the categories of one parent, not in the whole table.
  EXPECT_EQ(ok("dds_save_category", R"({"category":{"name":"Выручка WB"}})"), "23");
  const auto before = rows("SELECT * FROM dds_categories ORDER BY id");
  // Deleting a parent lifts its children to the top level. Child 6, "Выручка WB", would land
  // beside category 23 of the same name, so the unique index refuses the whole delete.
  EXPECT_EQ(refused("dds_delete_category", R"({"id":1})"),
            "Ошибка: UNIQUE constraint failed: index 'idx_dds_cat_parent_name'");
  // Comparing the full table shows that the refused delete also undid its own work: category 1 is
  // still there and its children still point to it.
  EXPECT_EQ(rows("SELECT * FROM dds_categories ORDER BY id"), before);

  // The children are noted before the delete, because afterwards nothing links them to category 3.
  // The later query finds the same four, ids 13 to 16, without a parent.
  const auto articles = rows("SELECT id FROM dds_categories WHERE parent_id = 3 ORDER BY id");
  ASSERT_EQ(articles.size(), 4u);
  EXPECT_EQ(ok("dds_delete_category", R"({"id":3})"), "null");
  EXPECT_EQ(rows("SELECT id FROM dds_categories WHERE parent_id IS NULL AND id IN (13, 14, 15, 16) ORDER BY id"),
            articles);
}

TEST_F(ReferenceCommands, CounterpartiesListByBytesAndLeaveTheirTransactionsWhenDeleted) {
  // An array may stop early when the values left out have defaults. Here it gives only the null id
  // and the name, and the listing shows the type as "supplier" and the rest as null.
  EXPECT_EQ(ok("dds_save_counterparty", R"({"counterparty":[null,"ООО Ромашка"]})"), "1");
  EXPECT_EQ(ok("dds_get_counterparties"),
            R"([{"id":1,"name":"ООО Ромашка","inn":null,"cp_type":"supplier","default_category_id":null}])");
  EXPECT_EQ(refused("dds_save_counterparty", R"({"counterparty":{"name":"Б","default_category_id":999}})"),
            "Ошибка: FOREIGN KEY constraint failed");
  // Id 2 follows directly on 1, so the save refused just before did not use up an id.
  EXPECT_EQ(ok("dds_save_counterparty", R"({"counterparty":{"name":"аптека","inn":"7701","cp_type":"customer"}})"),
            "2");
  EXPECT_EQ(ok("dds_save_counterparty", R"({"counterparty":{"name":"Яндекс","default_category_id":6}})"), "3");
  const auto names = listed<DdsCounterpartyRow>(ok("dds_get_counterparties"));
  ASSERT_EQ(names.size(), 3u);
  // The order is that of the UTF-8 bytes, in which the Cyrillic capitals come before the small
  // letters. "аптека" is therefore last, although a dictionary would put it first.
  EXPECT_EQ(names[0].name + "|" + names[1].name + "|" + names[2].name, "ООО Ромашка|Яндекс|аптека");

  run("INSERT INTO dds_transactions (date, direction, amount, counterparty_id) VALUES ('2024-03-10', 'income', 5, 1)");
  EXPECT_EQ(ok("dds_delete_counterparty", R"({"id":1})"), "null");
  // The transaction outlives its counterparty and only loses the reference.
  EXPECT_EQ(rows("SELECT id, counterparty_id FROM dds_transactions"), std::vector<std::string>{"1|NULL"});
}

}  // namespace
}  // namespace quillon::ledger
