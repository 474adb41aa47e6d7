// The mapping rules' matcher: the first rule in the given order decides; names and descriptions are
// compared lower-cased (Cyrillic and Ё too), INNs byte for byte, and nothing is trimmed.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/ledger/suggest_category.h"

namespace quillon::ledger {
namespace {

using Text = std::optional<std::string>;

TEST(SuggestCategory, TheFirstMatchingRuleInOrderGivesTheCategory) {
  const std::vector<MappingRule> rules = {
      {"counterparty_inn", "7701234567", 13, 0},
      {"counterparty_name_contains", "РОМАШКА", 6, 0},
      {"description_contains", "ёлка", 9, 0},
      {"other", "x", 10, 0},
  };
  struct Case {
    std::string description;
    Text inn;
    Text name;
    std::optional<std::int64_t> category;
  };
  const Case cases[] = {
      {"", "7701234567", "", 13},
      {"", "7701234567 ", "ООО Ромашка", 6},
      {"", std::nullopt, "", std::nullopt},
      {"Ёлка новогодняя", std::nullopt, std::nullopt, 9},
      {"елка", std::nullopt, std::nullopt, std::nullopt},
      {"x", "x", "x", std::nullopt},
      {"ЁЛКА", "7701234567", std::nullopt, 13},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(suggest_category(rules, c.description, c.inn, c.name), c.category)
        << c.description << " / " << c.inn.value_or("none") << " / " << c.name.value_or("none");
  }
}

TEST(SuggestCategory, EmptyValuesMatchAndTiesGoToTheEarlierRule) {
  const std::vector<MappingRule> any_description = {{"description_contains", "", 7, 0}};
  EXPECT_EQ(suggest_category(any_description, "", std::nullopt, std::nullopt), 7);
  EXPECT_EQ(suggest_category(any_description, "что угодно", std::nullopt, std::nullopt), 7);

  const std::vector<MappingRule> any_name = {{"counterparty_name_contains", "", 7, 0}};
  EXPECT_EQ(suggest_category(any_name, "", std::nullopt, ""), std::nullopt);
  EXPECT_EQ(suggest_category(any_name, "", std::nullopt, "Я"), 7);

  // The list comes ordered by priority, then id: of two equal rules the older one decides.
  const std::vector<MappingRule> equal = {{"description_contains", "аренда", 14, 5},
                                          {"description_contains", "АРЕНДА СКЛАДА", 15, 5}};
  EXPECT_EQ(suggest_category(equal, "Аренда склада", std::nullopt, std::nullopt), 14);
  EXPECT_EQ(suggest_category({}, "Аренда склада", std::nullopt, std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace quillon::ledger
