// The constants, product attributes and plans through their commands: what is stored, how it is
// listed, and what a refused argument, a value that must not be stored, or a failed store answers.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/commands/settings_commands.h"
#include "core/json/json.h"
#include "core/json/value.h"
#include "tests/app/commands/command_test_support.h"

namespace quillon::app::test {
namespace {

// Sends the settings commands their JSON payloads and checks the result twice, through the listing
// a page would get and through SQL on the tables, since the two can differ: a missing supply is
// stored as 0 but listed as null. Saves replace a row with the same key, while imports take many
// rows and keep all or none. PlanPages checks the paged listing of plans against the whole list
// narrowed in the test. The last test calls the command functions directly for values that JSON
// can't carry.
class ConstantCommands : public CommandTest {
 protected:
  // Builds the JSON expected for a constant the migrations put in. The description is read from
  // the database, so rewording it doesn't break the test, while id, value and unit are fixed here.
  // One decimal is forced because the listing writes 14 as 14.0.
  std::string seeded(std::string_view key, std::int64_t id, double value) {
    const auto description =
        db::test::text(db(), fmt::format("SELECT description FROM global_constants WHERE key = '{}'", key));
    return fmt::format(R"({{"id":{},"key":"{}","value":{:.1f},"unit":"дни","description":"{}"}})", id, key, value,
                       description);
  }
};

TEST_F(ConstantCommands, ListsTheSeedsByKeyAndSavesNewKeysLast) {
  // The seeds are listed by key, not by id, which gives the ids 1, 3, 2, 4.
  const std::string seeds = seeded("logistics_leadtime_days", 1, 14) + "," + seeded("min_stock_safety_days", 3, 7) +
                            "," + seeded("planning_horizon_days", 2, 30) + "," +
                            seeded("return_processing_days", 4, 14);
  EXPECT_EQ(ok("get_constants"), "[" + seeds + "]");

  EXPECT_EQ(ok("save_constant", R"({"key":"Налог","value":6,"unit":"%","description":""})"), "null");
  // In UTF-8 a Cyrillic letter starts with a higher byte than any Latin one, so this key sorts
  // after the seeds. The integer 6 comes back as 6.0.
  EXPECT_EQ(ok("get_constants"), "[" + seeds + R"(,{"id":5,"key":"Налог","value":6.0,"unit":"%","description":""}])");
}

TEST_F(ConstantCommands, SavingAKeyAgainReplacesItsValuesAndKeepsItsId) {
  ok("save_constant", R"({"key":"Налог","value":6,"unit":"%","description":""})");
  // Replaces the row and keeps id 5, but still uses up id 6: the next new key gets 7.
  ok("save_constant", R"({"key":"Налог","value":7,"unit":"пр.","description":"x"})");
  ok("save_constant", R"({"key":"","value":1.5,"unit":"","description":""})");
  // Keys differ by case, so this is a new row with id 8 and not another change to id 5.
  ok("save_constant", R"({"key":"налог","value":2,"unit":"","description":""})");
  // The ids up to 4 belong to the seeds.
  EXPECT_EQ(rows("SELECT id, key, value, unit, description FROM global_constants WHERE id > 4 ORDER BY key"),
            (std::vector<std::string>{"7||1.5||", "5|Налог|7|пр.|x", "8|налог|2||"}));
  EXPECT_TRUE(ok("get_constants").starts_with(R"([{"id":7,"key":"","value":1.5,)"));
}

TEST_F(ConstantCommands, DeletingAKeyThatIsNotThereChangesNothing) {
  // Deleting answers null whether or not the key was there, so only the row count tells the two
  // apart.
  EXPECT_EQ(ok("delete_constant", R"({"key":"never"})"), "null");
  EXPECT_EQ(integer("SELECT count(*) FROM global_constants"), 4);
  EXPECT_EQ(ok("delete_constant", R"({"key":"planning_horizon_days"})"), "null");
  EXPECT_EQ(integer("SELECT count(*) FROM global_constants WHERE key = 'planning_horizon_days'"), 0);
}

TEST_F(CommandTest, RefusedArgumentsWriteNothing) {
  struct Case {
    std::string_view command;
    std::string_view payload;
    std::string_view answer_start;
  };
  // Covers a missing key and wrong types. Numbers are not converted: 5.5 and 1.5 are no ids, and
  // the text "12.5" is no value. Only the start of each answer is compared.
  for (const auto& [command, payload, answer_start] : std::vector<Case>{
           {"save_constant", R"({"key":"x","value":1,"unit":""})",
            "invalid args `description` for command `save_constant`: command save_constant missing required key "
            "description"},
           {"save_constant", R"({"key":5,"value":1,"unit":"","description":""})",
            "invalid args `key` for command `save_constant`: invalid type: integer `5`"},
           {"save_plan_value", R"({"date":"2024-05-01","productId":5.5,"planMetric":"plan_units","value":1})",
            "invalid args `productId` for command `save_plan_value`: "},
           {"save_product_attribute",
            R"({"nmId":1.5,"productName":"A","attributeKey":"k","value":1,"unit":"","description":"","date":""})",
            "invalid args `nmId` for command `save_product_attribute`: "},
           {"save_product_attribute",
            R"({"nmId":1,"productName":"A","attributeKey":"k","value":"12.5","unit":"","description":"","date":""})",
            "invalid args `value` for command `save_product_attribute`: invalid type: string \"12.5\""},
       }) {
    const auto answer = refused(command, payload);
    EXPECT_TRUE(answer.starts_with(answer_start)) << answer;
  }
  // Four constants are the seeds alone.
  EXPECT_EQ(integer("SELECT count(*) FROM global_constants"), 4);
  EXPECT_EQ(integer("SELECT count(*) FROM plan_values"), 0);
  EXPECT_EQ(integer("SELECT count(*) FROM product_attributes"), 0);
}

class AttributeCommands : public CommandTest {
 protected:
  // Saves one cost_price. The extra text is placed right before the payload's closing brace, so it
  // must be empty or begin with a comma, as in ,"wbSupplyId":101.
  void save(std::string_view extra, double value = 500, std::string_view date = "2024-05-01", std::int64_t nm_id = 100) {
    ok("save_product_attribute",
       fmt::format(R"({{"nmId":{},"productName":"A","attributeKey":"cost_price","value":{},"unit":"₽",)"
                   R"("description":"","date":"{}"{}}})",
                   nm_id, value, date, extra));
  }
};

// A supply that is left out, 0 or null is the same key, so three saves end in one row: id 1 with
// the last value, 560, and a stored supply of 0.
TEST_F(AttributeCommands, NoSupplyAndSupplyZeroAreOneRowListedWithNull) {
  save("");
  save(R"(,"wbSupplyId":0)", 550);
  EXPECT_EQ(ok("get_product_attributes"),
            R"([{"id":1,"nm_id":100,"product_name":"A","attribute_key":"cost_price","value":550.0,"unit":"₽",)"
            R"("description":"","date":"2024-05-01","wb_supply_id":null}])");
  save(R"(,"wbSupplyId":null)", 560);
  EXPECT_EQ(rows("SELECT id, value, wb_supply_id FROM product_attributes"), (std::vector<std::string>{"1|560|0"}));
}

// The supply is part of a row's key, so these saves make three rows. The delete command takes no
// supply and removes all three at once.
TEST_F(AttributeCommands, DeletingAProductKeyAndDateRemovesEverySupply) {
  save("");
  save(R"(,"wbSupplyId":101)");
  save(R"(,"wbSupplyId":102)");
  EXPECT_EQ(integer("SELECT count(*) FROM product_attributes"), 3);
  EXPECT_TRUE(ok("get_product_attributes").find(R"("wb_supply_id":101})") != std::string::npos);
  EXPECT_EQ(ok("delete_product_attribute", R"({"nmId":100,"attributeKey":"cost_price","date":"2024-05-01"})"),
            "null");
  EXPECT_EQ(integer("SELECT count(*) FROM product_attributes"), 0);
}

TEST_F(AttributeCommands, ListsByProductThenNewestDateWithUndatedLast) {
  // The values serve as labels in the listing. Product 50 comes first (4), then product 100 from
  // newest to oldest (3, 2), and its undated row last (1).
  save("", 1, "");
  save("", 2, "2024-04-01");
  save("", 3, "2024-05-01");
  save("", 4, "2024-01-01", 50);
  // Shows that the stored order differs from the listed one, so the listing has to sort.
  EXPECT_EQ(rows("SELECT nm_id, date FROM product_attributes ORDER BY id"), (std::vector<std::string>{
                                                                               "100|", "100|2024-04-01",
                                                                               "100|2024-05-01", "50|2024-01-01"}));
  const auto listed = ok("get_product_attributes");
  const auto position = [&](std::string_view value) { return listed.find(fmt::format(R"("value":{})", value)); };
  EXPECT_LT(position("4.0"), position("3.0"));
  EXPECT_LT(position("3.0"), position("2.0"));
  EXPECT_LT(position("2.0"), position("1.0"));
}

TEST_F(AttributeCommands, ListingReadsAnUnexpectedDateOrSupplyLeniently) {
  // A blob as the date and text as the supply, which SQLite lets a column hold. The listing turns
  // them into an empty date and null instead of failing as a whole.
  run("INSERT INTO product_attributes (nm_id, attribute_key, date, wb_supply_id) VALUES (7, 'k', x'41', 'x')");
  EXPECT_TRUE(ok("get_product_attributes").ends_with(R"("date":"","wb_supply_id":null}])"));
}

TEST_F(CommandTest, BulkAttributeImportStoresBothFormsByTheirKey) {
  EXPECT_EQ(ok("bulk_import_product_attributes", R"({"attrsJson":[]})"), "0");
  // An element is either an object with named fields or an array of nine values in fixed order,
  // from id to supply. The id 17 is not used, as the row gets id 1; the unknown comment field is
  // ignored, and the supply missing from the object is stored as 0.
  EXPECT_EQ(ok("bulk_import_product_attributes",
               R"({"attrsJson":[{"id":17,"nm_id":1,"product_name":"A","attribute_key":"cost_price","value":100,)"
               R"("unit":"₽","description":"","date":"2024-05-01","comment":"x"},)"
               R"([null,2,"B","cost_price",200,"₽","","2024-05-01",101]]})"),
            "2");
  EXPECT_EQ(rows("SELECT id, nm_id, product_name, value, wb_supply_id FROM product_attributes ORDER BY nm_id"),
            (std::vector<std::string>{"1|1|A|100|0", "2|2|B|200|101"}));
}

TEST_F(CommandTest, BulkAttributeImportRefusesABadElementBeforeWritingAny) {
  // A valid element without id or supply, which may both be absent. It stands before each bad one,
  // so an import that wrote rows while reading them would leave it in the table.
  const std::string good = R"({"nm_id":1,"product_name":"A","attribute_key":"k","value":1,"unit":"","description":"","date":""})";
  const std::string prefix = "invalid args `attrsJson` for command `bulk_import_product_attributes`: ";
  struct Case {
    std::string elements;
    std::string reason_start;
  };
  // An array one value short, an object without its unit, and an element that is neither form.
  for (const auto& [elements, reason_start] : std::vector<Case>{
           {good + R"(,[null,2,"B","cost_price",200,"₽","",""])",
            "invalid length 8, expected struct ProductAttributeRow with 9 elements"},
           {good + R"(,{"nm_id":1,"product_name":"A","attribute_key":"k","value":1,"description":""})",
            "missing field `unit`"},
           {good + R"(,"x")", "invalid type: string \"x\", expected struct ProductAttributeRow"},
       }) {
    const auto answer = refused("bulk_import_product_attributes", R"({"attrsJson":[)" + elements + "]}");
    EXPECT_TRUE(answer.starts_with(prefix + reason_start)) << answer;
  }
  // The list itself must be an array; a string holding the text of one is refused too.
  EXPECT_TRUE(refused("bulk_import_product_attributes", R"({"attrsJson":"[]"})").starts_with(prefix));
  EXPECT_EQ(integer("SELECT count(*) FROM product_attributes"), 0);
}

// A failed import leaves the stored rows as they were, whichever row the database refuses.
TEST_F(CommandTest, AnImportWithARowTheDatabaseRefusesKeepsNoneOfItsRows) {
  // These triggers make the database itself refuse product 3. The arguments are valid, so the
  // failure comes in the middle of writing and only undoing the earlier rows can leave the tables
  // empty.
  run("CREATE TRIGGER refuse_third BEFORE INSERT ON product_attributes WHEN NEW.nm_id = 3 "
      "BEGIN SELECT RAISE(ABORT, 'row 3 refused'); END");
  run("CREATE TRIGGER refuse_plan_3 BEFORE INSERT ON plan_values WHEN NEW.product_id = 3 "
      "BEGIN SELECT RAISE(ABORT, 'plan 3 refused'); END");
  std::string elements;
  // Products 1 and 2 go in before 3 is refused, so there is something to undo.
  for (int nm_id = 1; nm_id <= 4; ++nm_id) {
    elements += fmt::format(R"({}[null,{},"","cost_price",1,"","","",null])", nm_id == 1 ? "" : ",", nm_id);
  }
  EXPECT_EQ(refused("bulk_import_product_attributes", R"({"attrsJson":[)" + elements + "]}"),
            "Ошибка импорта: row 3 refused");
  EXPECT_EQ(integer("SELECT count(*) FROM product_attributes"), 0);
  EXPECT_EQ(refused("bulk_import_plans",
                    R"({"plansJson":[[null,"2024-05-02",1,"plan_units",10],[null,"2024-05-02",3,"plan_units",5]]})"),
            "Ошибка импорта: plan 3 refused");
  EXPECT_EQ(integer("SELECT count(*) FROM plan_values"), 0);
}

TEST_F(CommandTest, PlansImportListSaveAndRangeRead) {
  // Both element forms again, here with five values per plan. The id 9 is not used: the second
  // plan gets id 2. The listing gives May 2 before May 1, so it is not sorted by date.
  EXPECT_EQ(ok("bulk_import_plans",
               R"({"plansJson":[[null,"2024-05-02",1,"plan_units",10],)"
               R"({"date":"2024-05-01","product_id":1,"plan_metric":"plan_units","value":5,"id":9}]})"),
            "2");
  EXPECT_EQ(ok("get_plan_values"),
            R"([{"id":1,"date":"2024-05-02","product_id":1,"plan_metric":"plan_units","value":10.0},)"
            R"({"id":2,"date":"2024-05-01","product_id":1,"plan_metric":"plan_units","value":5.0}])");
  // Date, product and metric match the second plan, so its value changes from 5 to 7 and its id
  // stays 2.
  EXPECT_EQ(ok("save_plan_value", R"({"date":"2024-05-01","productId":1,"planMetric":"plan_units","value":7})"),
            "null");
  EXPECT_EQ(rows("SELECT id, value FROM plan_values WHERE date = '2024-05-01'"), (std::vector<std::string>{"2|7"}));

  const auto refusal = refused("bulk_import_plans", R"({"plansJson":[[null,"2024-05-03",1,"plan_units"]]})");
  // rfind from position 0 can only match at the start, so this checks a prefix.
  EXPECT_EQ(refusal.rfind("invalid args `plansJson` for command `bulk_import_plans`: invalid length 4, expected struct "
                          "PlanValueRow with 5 elements",
                          0),
            0u)
      << refusal;
  EXPECT_TRUE(refused("bulk_import_plans", R"({"plansJson":[{"date":"2024-05-03","product_id":1,"value":1}]})")
                  .find("missing field `plan_metric`") != std::string::npos);

  // No plan has this date; the answer is null all the same, and only the next call removes a row.
  EXPECT_EQ(ok("delete_plan_value", R"({"date":"2024-05-09","productId":1,"planMetric":"plan_units"})"), "null");
  EXPECT_EQ(ok("delete_plan_value", R"({"date":"2024-05-02","productId":1,"planMetric":"plan_units"})"), "null");
  EXPECT_EQ(rows("SELECT id FROM plan_values"), (std::vector<std::string>{"2"}));
}

// 300 plans: products 5, 15, 105 and 150 over 25 days of May 2024, three metrics each, stored in
// no particular order.
class PlanPages : public CommandTest {
 protected:
  // The row number i fixes product and metric by its remainder by 12, and the day by its remainder
  // by 25. These share no factor, so 300 rows give every combination once and no plan repeats
  // another. For example i = 5 is day 1 + 35 % 25 = 11, product 5, plan_revenue.
  PlanPages() {
    const std::int64_t products[] = {150, 5, 105, 15};
    const char* metrics[] = {"plan_units", "plan_revenue", "plan_profit"};
    for (int i = 0; i < 300; ++i) {
      run(fmt::format("INSERT INTO plan_values (date, product_id, plan_metric, value) VALUES ('2024-05-{:02}', {}, '{}', {})",
                      1 + (i * 7) % 25, products[i % 4], metrics[(i / 4) % 3], i));
    }
  }

  // The ids the old listing gave, kept as the oracle: every row newest day first, then by product
  // (and as stored), narrowed as the tab narrowed them.
  std::vector<std::string> listed_then_narrowed(std::string_view search, std::string_view from, std::string_view to) {
    std::vector<std::string> ids;
    auto all = json::read<json::Value>(ok("get_plan_values"), json::Use::stored_data).value();
    std::vector<std::tuple<std::string, std::int64_t, std::int64_t>> kept;
    for (const auto& value : *all.get_if<json::Value::Array>()) {
      const auto& row = *value.get_if<json::Value::Object>();
      const std::string date = *row.at("date").get_if<std::string>();
      const std::int64_t product = *row.at("product_id").get_if<std::int64_t>();
      // The search matches digits anywhere in the product id: "15" finds 15 and 150 but not 105,
      // and "5" finds all four products.
      if (!search.empty() && std::to_string(product).find(search) == std::string::npos) continue;
      // ISO dates sort as text, so strings can be compared directly. Both bounds are inclusive,
      // and an empty one is open.
      if ((!from.empty() && date < from) || (!to.empty() && date > to)) continue;
      kept.emplace_back(date, product, *row.at("id").get_if<std::int64_t>());
    }
    // Date descending, then product and id ascending. A product has three plans a day, one per
    // metric, so without the id their order would be left open.
    std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) {
      return std::get<0>(a) != std::get<0>(b) ? std::get<0>(a) > std::get<0>(b)
                                               : std::tie(std::get<1>(a), std::get<2>(a)) < std::tie(std::get<1>(b), std::get<2>(b));
    });
    for (const auto& [date, product, id] : kept) ids.push_back(std::to_string(id));
    return ids;
  }

  // Every page of the filter, each after the last row of the one before, and the counts of the first.
  std::pair<std::vector<std::string>, std::string> walked(std::string_view filter, int size) {
    std::vector<std::string> ids;
    std::string after;
    std::string counts;
    for (;;) {
      // The filter must be empty or end with a comma, since limit follows it directly; the after
      // part brings its own leading comma and is empty for the first page.
      const std::string answer =
          ok("get_plan_values_page", fmt::format(R"({{"query":{{{}"limit":{}{}}}}})", filter, size, after));
      auto page = json::read<json::Value>(answer, json::Use::stored_data).value();
      const auto& object = *page.get_if<json::Value::Object>();
      // Total counts all plans and matching those that pass the filter, e.g. 300/150 for the
      // search "15".
      if (counts.empty()) {
        counts = fmt::format("{}/{}", *object.at("total").get_if<std::int64_t>(), *object.at("matching").get_if<std::int64_t>());
      }
      const auto& rows = *object.at("rows").get_if<json::Value::Array>();
      for (const auto& row : rows) ids.push_back(std::to_string(*row.get_if<json::Value::Object>()->at("id").get_if<std::int64_t>()));
      // A page that isn't full is the last. If the rows fill the pages exactly, one more request
      // returns an empty page and ends here, so back() below never meets an empty list. The size
      // must not exceed what the command gives per page, or the first page would look like the
      // last.
      if (rows.size() < static_cast<std::size_t>(size)) return {ids, counts};
      const auto& last = *rows.back().get_if<json::Value::Object>();
      // All three sort fields go into the position. Date and product alone are shared by three
      // plans, and a page may end between them.
      after = fmt::format(R"(,"after":{{"date":"{}","product_id":{},"id":{}}})", *last.at("date").get_if<std::string>(),
                          *last.at("product_id").get_if<std::int64_t>(), *last.at("id").get_if<std::int64_t>());
    }
  }
};

TEST_F(PlanPages, ThePagesOfAFilterHoldWhatTheWholeListNarrowedHeld) {
  // Besides plain searches and ranges, these include filters that match nothing: no product
  // contains a 7, and no plan is dated June.
  const struct {
    std::string_view search, from, to;
  } filters[] = {{"", "", ""}, {"5", "", ""}, {"15", "", ""}, {"", "2024-05-03", "2024-05-11"}, {"0", "2024-05-20", ""},
                 {"", "", "2024-05-01"}, {"7", "", ""}, {"", "2024-06-01", ""}};
  for (const auto& [search, from, to] : filters) {
    const auto expected = listed_then_narrowed(search, from, to);
    // A day holds 12 plans, so 37 rows are three full days and one more: the first unfiltered page
    // ends between plans of the same date and product. All 300 rows take nine pages, the last with
    // 4 rows.
    const auto [ids, counts] =
        walked(fmt::format(R"("search":"{}","date_from":"{}","date_to":"{}",)", search, from, to), 37);
    EXPECT_EQ(ids, expected) << search << " " << from << " " << to;
    // The total stays 300 under every filter; only the matching count follows it.
    EXPECT_EQ(counts, fmt::format("300/{}", expected.size())) << search << " " << from << " " << to;
  }
}

TEST_F(PlanPages, AnAbsentFilterListsEverythingAndAPageIsBounded) {
  // A limit above the 300 rows gets everything in one request.
  EXPECT_EQ(walked("", 600).first.size(), 300u);
  const std::string first = ok("get_plan_values_page", R"({"query":{"limit":0}})");
  EXPECT_TRUE(first.starts_with(R"({"total":300,"matching":300,"rows":[{"id":)")) << first;
  // A limit of 0 is raised to one row: with no second object there is no "},{" in the answer,
  // while the counts still cover all 300.
  EXPECT_EQ(first.find("},{"), std::string::npos) << first;
}

TEST_F(CommandTest, ClearAllPlansAnswersHowManyWentThenZero) {
  ok("bulk_import_plans", R"({"plansJson":[[null,"2024-05-02",1,"plan_units",10],[null,"2024-05-01",1,"m",5]]})");
  EXPECT_EQ(ok("clear_all_plans"), "2");
  EXPECT_EQ(ok("clear_all_plans"), "0");
}

TEST_F(CommandTest, ClearAllProductAttributesAnswersHowManyWent) {
  // The first two rows differ only in their supply, so they are separate rows and three are
  // counted.
  ok("bulk_import_product_attributes",
     R"({"attrsJson":[[null,1,"","k",1,"","","",null],[null,1,"","k",1,"","","",5],[null,2,"","k",1,"","","",null]]})");
  EXPECT_EQ(ok("clear_all_product_attributes"), "3");
  EXPECT_EQ(integer("SELECT count(*) FROM product_attributes"), 0);
}

TEST_F(CommandTest, AValueThatIsNoFiniteNumberOrANegativeCostIsRefusedAndNothingStored) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double infinity = std::numeric_limits<double>::infinity();
  const std::string not_a_number = "Ошибка: значение не является конечным числом";
  const std::string negative_cost = "Ошибка: себестоимость не может быть отрицательной";
  // JSON has no way to write NaN or infinity, so these cases call the command function itself
  // instead of sending a payload.
  const auto attribute = [&](std::string_view key, double value) {
    return save_product_attribute(7, "A", std::string(key), value, "руб", "", "2024-05-01", std::nullopt, state(),
                                  app());
  };
  // The commands run while this array is being filled; the loop after it only compares their
  // answers. The cost of -0.01 shows that the limit lies exactly at zero, with no tolerance.
  const struct {
    std::string_view what;
    std::expected<void, std::string> answer;
    std::string_view refusal;
  } cases[] = {
      {"a cost of NaN", attribute("cost_price", nan), not_a_number},
      {"a cost of infinity", attribute("cost_price", infinity), not_a_number},
      {"another attribute of minus infinity", attribute("abc_class", -infinity), not_a_number},
      {"a negative cost", attribute("cost_price", -3000.5), negative_cost},
      {"a tiny negative cost", attribute("cost_price", -0.01), negative_cost},
      {"a constant of NaN", save_constant("Налог", nan, "%", "", state()), not_a_number},
      {"a constant of infinity", save_constant("tax_threshold", infinity, "руб", "", state()), not_a_number},
      {"a plan of NaN", save_plan_value("2024-05-01", 7, "plan_units", nan, state()), not_a_number},
  };
  for (const auto& c : cases) EXPECT_EQ(c.answer, std::unexpected(std::string(c.refusal))) << c.what;
  // Through the page's call, and in imports, which store none of their rows then.
  EXPECT_EQ(refused("save_product_attribute",
                    R"({"nmId":7,"productName":"A","attributeKey":"cost_price","value":-1,"unit":"руб",)"
                    R"("description":"","date":"2024-05-01"})"),
            negative_cost);
  // The first row is valid and the second is not. The message names the product at fault, and the
  // count below shows that the valid row wasn't kept either.
  EXPECT_EQ(refused("bulk_import_product_attributes",
                    R"({"attrsJson":[[null,1,"","cost_price",100,"","","",null],[null,2,"","cost_price",-5,"","","",null]]})"),
            "Ошибка импорта: товар 2: себестоимость не может быть отрицательной");
  const std::vector<db::ProductAttributeRow> attributes{{.nm_id = 3, .attribute_key = "cost_price", .value = nan}};
  EXPECT_EQ(bulk_import_product_attributes(attributes, state(), app()),
            std::unexpected(std::string("Ошибка импорта: товар 3: значение не является конечным числом")));
  // Only the second plan is bad, and the message points to it by product, date and metric.
  const std::vector<db::PlanValueRow> plans{{.date = "2024-05-01", .product_id = 4, .plan_metric = "plan_units", .value = 1},
                                            {.date = "2024-05-02", .product_id = 4, .plan_metric = "plan_units",
                                             .value = infinity}};
  EXPECT_EQ(bulk_import_plans(plans, state()),
            std::unexpected(std::string("Ошибка импорта: товар 4, 2024-05-02, plan_units: значение не является "
                                        "конечным числом")));
  // Checked after all the refusals together, and before the allowed saves below add rows of their
  // own.
  EXPECT_EQ(integer("SELECT count(*) FROM product_attributes"), 0);
  EXPECT_EQ(integer("SELECT count(*) FROM plan_values"), 0);
  EXPECT_EQ(integer("SELECT count(*) FROM global_constants WHERE key IN ('Налог', 'tax_threshold')"), 0);
  // A cost of 0 and other attributes below zero stay allowed.
  EXPECT_TRUE(attribute("cost_price", 0));
  // The ban on negative values is tied to the cost_price key, so the same kind of number passes
  // under another key.
  EXPECT_TRUE(attribute("abc_class", -2));
}

}  // namespace
}  // namespace quillon::app::test
