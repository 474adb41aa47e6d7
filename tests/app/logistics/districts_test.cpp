// The district code of district texts, the route areas, warehouse resolution against the seeded
// reference list, and the command that lists it.

#include "app/logistics/districts.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include <gtest/gtest.h>

#include "core/json/json.h"
#include "tests/app/logistics/logistics_test_support.h"

namespace quillon::logistics {
namespace {

using Code = std::optional<std::string_view>;

// Outer spaces, no-break ones included, do not hinder a match, but case does: the lower-case word
// finds nothing. A text that names two districts gets one code, the central before the southern.
// Foreign places have no code here, even "Зарубеж", which the warehouse map does use as a
// district.
TEST(FederalDistrict, NamesAndCodesGiveTheFirstDistrictOfTheTable) {
  const std::pair<std::string_view, Code> cases[] = {
      {" Центральный федеральный округ ", "ЦФО"},
      {"\u00a0Центральный федеральный округ\u00a0", "ЦФО"},
      {"Северо-Западный федеральный округ", "СЗФО"},
      {"Приволжский федеральный округ", "ПФО"},
      {"Северо-Кавказский федеральный округ", "СКФО"},
      {"Южный федеральный округ", "ЮФО"},
      {"Уральский федеральный округ", "УФО"},
      {"Сибирский федеральный округ", "СФО"},
      {"Дальневосточный федеральный округ", "ДВФО"},
      {"ЦФО", "ЦФО"},
      {"СКФО", "СКФО"},
      {"Центральный и Южный", "ЦФО"},
      {"центральный", std::nullopt},
      {"", std::nullopt},
      {"  ", std::nullopt},
      {"\u3000\t", std::nullopt},
      {"Зарубеж", std::nullopt},
      {"Казахстан", std::nullopt},
  };
  for (const auto& [text, code] : cases) EXPECT_EQ(federal_district_of(text), code) << text;
}

// The joined pairs are given in both orders, since the answer must not depend on which side is the
// warehouse. Equal texts are always one area, foreign ones too, while neighbours such as the Urals
// and Siberia stay apart.
TEST(FederalDistrict, RouteAreasJoinTheSouthAndTheEast) {
  const std::tuple<std::string_view, std::string_view, bool> cases[] = {
      {"ЮФО", "СКФО", true},  {"СКФО", "ЮФО", true},  {"ДВФО", "СФО", true},   {"СФО", "ДВФО", true},
      {"ПФО", "ПФО", true},   {"Зарубеж", "Зарубеж", true}, {"ЮФО", "СФО", false}, {"ЦФО", "ПФО", false},
      {"ЮФО", "Зарубеж", false}, {"УФО", "СФО", false},
  };
  for (const auto& [a, b, same] : cases) EXPECT_EQ(same_macro_region(a, b), same) << a << " " << b;
}

TEST(FederalDistrict, ResolutionIsExactFirstThenByContainmentInByteOrder) {
  // The entries are chosen to overlap: one name is the beginning of another, and two names share a
  // word but lie in different districts, so the result shows which entry was taken.
  const WarehouseDistrictMap map{{"Коледино", "ЦФО"}, {"Казань", "ПФО"}, {"Казань СГТ", "ПФО"}, {"Астана", "Зарубеж"},
                                 {"Колед", "СФО"},    {"Склад А", "УФО"}, {"Склад Б", "ДВФО"}};
  // Containment works both ways, the entry within the asked name or the asked name within the
  // entry. A blank name must be turned away first, because an empty text is contained in every
  // entry and would otherwise get the district of the first.
  const std::pair<std::string_view, Code> cases[] = {
      {"Коледино", "ЦФО"},
      {" Коледино ", "ЦФО"},
      {"Колед", "СФО"},           // its own entry wins over the longer name holding it
      {"Коледино 2", "СФО"},      // both entries are held by it; "Колед" comes first in byte order
      {"Склад", "УФО"},           // held by two entries; the first in byte order
      {"Астана", "Зарубеж"},
      {"Ереван", std::nullopt},
      {"", std::nullopt},
      {" \u00a0", std::nullopt},
  };
  for (const auto& [name, district] : cases) EXPECT_EQ(resolve_warehouse_district(map, name), district) << name;
}

class WarehouseListTest : public test::LogisticsTest {};

// Here "Колед" gives the central district by containment, where the handmade map above gave the
// Siberian one through an entry of its own.
TEST_F(WarehouseListTest, TheSeededListResolvesNamesAsTheyAreSpelled) {
  auto map = db().with_connection([](sqlite::Connection& connection) { return load_warehouse_district_map(connection); });
  ASSERT_TRUE(map) << map.error().message;
  // The number belongs to the seeded list and is checked again on the command's answer, so a
  // warehouse added to the seed changes both places.
  EXPECT_EQ(map->size(), 111u);
  const std::pair<std::string_view, Code> cases[] = {
      {" Коледино ", "ЦФО"}, {"Колед", "ЦФО"}, {"Казань СГТ", "ПФО"}, {"Астана", "Зарубеж"}, {"", std::nullopt}};
  for (const auto& [name, district] : cases) EXPECT_EQ(resolve_warehouse_district(*map, name), district) << name;
}

// Leaving the row out of the map takes away the exact match only; a name may still find its
// district through a shorter entry, so a missing key does not mean an unresolved warehouse.
TEST_F(WarehouseListTest, AnInactiveWarehouseIsNotInTheMap) {
  run("UPDATE wb_warehouse_geo SET is_active = 0 WHERE office_name = 'Казань СГТ'");
  auto map = read_warehouse_district_map(db());
  ASSERT_TRUE(map) << map.error();
  EXPECT_FALSE(map->contains("Казань СГТ"));
  // Still found through the active entry its name holds.
  EXPECT_EQ(resolve_warehouse_district(*map, "Казань СГТ"), Code("ПФО"));
}

TEST_F(WarehouseListTest, TheCommandListsTheActiveWarehousesByName) {
  const std::string body = ok("list_wb_warehouses");
  // Only the beginning of the text is fixed, which pins the field names and their order; the whole
  // answer is then read back to check its length and sorting.
  EXPECT_TRUE(body.starts_with(R"([{"office_name":"Алматы Атакент","federal_district":"Зарубеж"},)")) << body;
  const auto rows = json::read<std::vector<WarehouseGeoRow>>(body, json::Use::stored_data);
  ASSERT_TRUE(rows);
  EXPECT_EQ(rows->size(), 111u);
  EXPECT_TRUE(std::ranges::is_sorted(*rows, {}, &WarehouseGeoRow::office_name));

  // An empty table is a valid answer and gives an empty list, unlike a missing table, which is
  // refused.
  run("DELETE FROM wb_warehouse_geo");
  EXPECT_EQ(ok("list_wb_warehouses"), "[]");
}

// One missing table gives two different texts, as the command that lists the warehouses and the
// loading of the map for calculations each put their own prefix before the database's message.
TEST_F(WarehouseListTest, ReadFailuresCarryTheirPrefix) {
  run("DROP TABLE wb_warehouse_geo");
  EXPECT_EQ(refused("list_wb_warehouses"), "Ошибка чтения справочника складов: no such table: wb_warehouse_geo");
  auto map = read_warehouse_district_map(db());
  ASSERT_FALSE(map);
  EXPECT_EQ(map.error(), "Ошибка загрузки справочника складов: no such table: wb_warehouse_geo");
}

}  // namespace
}  // namespace quillon::logistics
