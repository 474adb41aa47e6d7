// The stock distribution over warehouses from the stored snapshot and from the marketplace's live
// offices report (a fake marketplace on loopback), with their failures.

#include "app/logistics/stock_distribution.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/json/json.h"
#include "tests/app/logistics/logistics_test_support.h"
#include "tests/support/system_test_support.h"

namespace quillon::logistics {
namespace {

namespace fs = std::filesystem;

// Checks how stock units per office become totals, shares and cells, by three routes: the stored
// snapshot read through commands, the builder called directly on literal rows, and the live report
// served by a fake marketplace. The command tests fill the tables first, then compare the JSON
// answer or the refusal text. Both sources end in the same report shape, but in the live one only
// the sums come from the marketplace, while the cells are still read from the stored snapshot. The
// builder tests need no database and pin rounding, ties and units that are not positive.
class StockDistributionTest : public test::LogisticsTest {};

TEST_F(StockDistributionTest, AnEmptySnapshotStillCountsTheCatalog) {
  // The 111 warehouses come from the reference table and not from the stock, so they are counted
  // even when the date is null and both lists are empty.
  EXPECT_EQ(ok("get_warehouse_stock_distribution"),
            R"({"as_of_date":null,"total_stock":0,"warehouses_with_stock":0,"warehouses_total":111,)"
            R"("per_warehouse":[],"cells":[]})");
}

TEST_F(StockDistributionTest, TheStoredSnapshotByWarehouse) {
  add_office_stock(1, "Казань", 3);
  add_office_stock(1, "Коледино", 4);
  add_office_stock(2, "Коледино", 2);
  add_office_stock(2, "Склад Марс", 1);
  add_office_stock(2, "Казань", -1);  // not available: no part of the sums
  add_office_stock(3, "Подольск", 50, 1);  // an older snapshot
  const std::string body = ok("get_warehouse_stock_distribution");
  // Коледино sums two products, 4 + 2 = 6, and with 3 and 1 the total is 10, hence 60, 30 and 10
  // percent. Rows go from most units to fewest. An office the reference table does not know, like
  // Склад Марс, keeps its row and gets a dash for the district. The comparison stops where the
  // cells begin, as they are only counted below.
  EXPECT_TRUE(body.starts_with(fmt::format(
      R"({{"as_of_date":"{}","total_stock":10,"warehouses_with_stock":3,"warehouses_total":111,"per_warehouse":[)"
      R"({{"office_name":"Коледино","federal_district":"ЦФО","stock_units":6,"share_of_total_pct":60.0}},)"
      R"({{"office_name":"Казань","federal_district":"ПФО","stock_units":3,"share_of_total_pct":30.0}},)"
      R"({{"office_name":"Склад Марс","federal_district":"—","stock_units":1,"share_of_total_pct":10.0}}],"cells":[)",
      local_day())))
      << body;
  const auto distribution = json::read<WarehouseStockDistribution>(body, json::Use::stored_data);
  ASSERT_TRUE(distribution);
  // Four of the six rows make cells: the negative one and the one of the older snapshot are left
  // out.
  EXPECT_EQ(distribution->cells.size(), 4u);
}

TEST_F(StockDistributionTest, WithoutCellsTheReportLeavesThemToTheReadOfOneProductOrWarehouse) {
  add_office_stock(1, "Казань", 3);
  add_office_stock(1, "Коледино", 4);
  add_office_stock(2, "Коледино", 2);
  add_office_stock(2, "Казань", 0);        // no stock: no cell
  add_office_stock(1, "Подольск", 50, 1);  // an older snapshot
  const auto with_cells = json::read<WarehouseStockDistribution>(ok("get_warehouse_stock_distribution"), json::Use::stored_data);
  const auto without = json::read<WarehouseStockDistribution>(ok("get_warehouse_stock_distribution", R"({"withCells":false})"),
                                                              json::Use::stored_data);
  ASSERT_TRUE(with_cells && without);
  // Leaving out the cells must not change the sums: the total is still 3 + 4 + 2 = 9, with as many
  // warehouses as before.
  EXPECT_EQ(without->cells.size(), 0u);
  EXPECT_EQ(without->per_warehouse.size(), with_cells->per_warehouse.size());
  EXPECT_EQ(without->total_stock, 9);

  // The found cells are sorted as text, so these checks do not depend on the order in which the
  // command lists them.
  const auto cells_of = [&](std::string_view arguments) {
    auto cells = json::read<std::vector<StockCellRow>>(ok("get_stock_cells", arguments), json::Use::stored_data);
    std::vector<std::string> found;
    for (const StockCellRow& cell : cells.value()) found.push_back(fmt::format("{}|{}|{}", cell.nm_id, cell.office_name, cell.stock_units));
    std::ranges::sort(found);
    return found;
  };
  EXPECT_EQ(cells_of(R"({"nmId":1})"), (std::vector<std::string>{"1|Казань|3", "1|Коледино|4"}));
  EXPECT_EQ(cells_of(R"({"officeName":"Коледино"})"), (std::vector<std::string>{"1|Коледино|4", "2|Коледино|2"}));
  // A product without stock gives an empty list, not a refusal.
  EXPECT_EQ(cells_of(R"({"nmId":3})"), std::vector<std::string>{});
  // Each cell of the whole report is one of a product's.
  std::size_t per_product = 0;
  // Products 1 and 2 are the ones with current stock; their 2 + 1 cells must add up to the 3 of
  // the whole report.
  for (std::int64_t nm_id : {1, 2}) per_product += cells_of(fmt::format(R"({{"nmId":{}}})", nm_id)).size();
  EXPECT_EQ(per_product, with_cells->cells.size());
  // Exactly one of the two arguments must be given: none and both are refused with the same text.
  EXPECT_EQ(refused("get_stock_cells"), "Ячейки стока читаются для одного товара или одного склада");
  EXPECT_EQ(refused("get_stock_cells", R"({"nmId":1,"officeName":"Казань"})"),
            "Ячейки стока читаются для одного товара или одного склада");
}

TEST(StockDistributionBuild, SharesOfTheTotalAndTiesInInputOrder) {
  const WarehouseDistrictMap warehouses{{"Коледино", "ЦФО"}, {"Астана", "Зарубеж"}};
  // The total takes every row as it is, 1 + 2 + 1 + 0 - 1 = 3, while only offices with positive
  // units get a row. Астана thus has 2 of 3, or 66.67 percent, and Б and А have 33.33 each.
  const OfficeStockTotal offices[] = {{"Б", 1}, {"Астана", 2}, {"А", 1}, {"В", 0}, {"Г", -1}};
  const WarehouseStockDistribution built = build_stock_distribution(offices, {}, warehouses, std::nullopt);
  EXPECT_EQ(built.total_stock, 3);
  ASSERT_EQ(built.per_warehouse.size(), 3u);
  EXPECT_EQ(built.per_warehouse[0].federal_district, "Зарубеж");
  EXPECT_EQ(built.per_warehouse[0].share_of_total_pct, 66.67);
  // Б and А both hold one unit and stay in input order; sorting ties by name would put А first.
  EXPECT_EQ(built.per_warehouse[1].office_name, "Б");
  EXPECT_EQ(built.per_warehouse[2].office_name, "А");
  EXPECT_EQ(built.per_warehouse[2].share_of_total_pct, 33.33);
  EXPECT_EQ(built.warehouses_total, 2u);

  // With no positive office the list is empty, though the total still carries the sum of the
  // input, 0 - 5.
  const OfficeStockTotal nothing[] = {{"Коледино", 0}, {"Астана", -5}};
  const WarehouseStockDistribution empty = build_stock_distribution(nothing, {}, warehouses, "2026-12-15");
  EXPECT_EQ(empty.total_stock, -5);
  EXPECT_TRUE(empty.per_warehouse.empty());
}

TEST(StockDistributionBuild, LiveOfficesAreFlattenedWithoutMerging) {
  const auto answer = market::read_offices_report_response(
      R"({"data":{"regions":[{"regionName":"Ц","offices":[{"officeName":"Коледино","metrics":{"stockCount":5}},)"
      R"({"officeName":"Тула","metrics":{"stockCount":0}}]},{"regionName":"П","offices":[{"officeName":"Коледино",)"
      R"("metrics":{"stockCount":2}}]}]}})");
  ASSERT_TRUE(answer) << answer.error().text();
  // The same office name in two regions stays two entries, and Тула with zero units is kept too,
  // which makes three. The builder then drops Тула but does not merge the names either, so two
  // rows remain.
  const auto offices = flatten_live_offices(*answer);
  ASSERT_EQ(offices.size(), 3u);
  EXPECT_EQ(offices[2].office_name, "Коледино");
  EXPECT_EQ(offices[2].stock_units, 2);
  const WarehouseStockDistribution built = build_stock_distribution(offices, {}, {}, "d");
  EXPECT_EQ(built.per_warehouse.size(), 2u);
}

class LiveDistributionTest : public test::MarketplaceTest {
 protected:
  void answer_offices(std::string_view answer) { answer_analytics("/api/v2/stocks-report/offices", answer); }
};

TEST_F(LiveDistributionTest, ThePublishedAnswerWithTheStoredCells) {
  // The stored cell is in Казань while the live answer has its 20 units in Коледино, so the
  // expected JSON shows which source each part comes from.
  add_office_stock(1, "Казань", 3);
  answer_offices(R"({"fixture":"analytics/api.v2.stocks-report.offices.json"})");
  EXPECT_EQ(ok("get_warehouse_distribution_live", R"({"nmIDs":[1,2]})"),
            fmt::format(R"({{"as_of_date":"{}","total_stock":20,"warehouses_with_stock":1,"warehouses_total":111,)"
                        R"("per_warehouse":[{{"office_name":"Коледино","federal_district":"ЦФО","stock_units":20,)"
                        R"("share_of_total_pct":100.0}}],"cells":[{{"nm_id":1,"product_name":"Товар 1","size_name":"41",)"
                        R"("office_name":"Казань","stock_units":3}}]}})",
                        local_day()));
  const auto requests = fake_->requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/analytics/api/v2/stocks-report/offices");
  EXPECT_EQ(requests[0].header("Authorization"), "Bearer T");
  // The body is compared as whole text, so the period from 14 days ago to today, the key order and
  // the absence of other fields all count.
  EXPECT_EQ(requests[0].body,
            fmt::format(R"({{"currentPeriod":{{"start":"{}","end":"{}"}},"stockType":"wb","skipDeletedNm":true}})",
                        local_day(-14), local_day()));
}

TEST_F(LiveDistributionTest, FailuresOfTheMarketplaceAndOfTheProfile) {
  answer_offices(R"({"status":500,"body":"упал","repeat":10})");
  EXPECT_EQ(refused("get_warehouse_distribution_live"), "Ошибка WB /stocks-report/offices: Ошибка HTTP 500: упал");
  // The reset comes before the next answer is set, so that no 500 still waiting from the repeated
  // one is served in its place.
  fake_->reset();
  // The JSON itself is well formed but has no regions, so it fails while being read into the
  // report. Only the prefix is compared, as the rest is the parser's wording.
  answer_offices(R"({"body":"{\"data\":{\"currency\":null}}"})");
  EXPECT_TRUE(refused("get_warehouse_distribution_live")
                  .starts_with("Ошибка WB /stocks-report/offices: Ошибка парсинга данных: "));
  // A profile that reads well but lists no seller gives the missing token message; a profile file
  // that is gone gives a load error instead.
  quillon::testing::write_text(test::profile_file(), R"({"sellers":[],"spreadsheet_id":null})");
  EXPECT_EQ(refused("get_warehouse_distribution_live"),
            "Токен Wildberries не найден. Подключите кабинет на странице «Синхронизация».");
  fs::remove(test::profile_file());
  EXPECT_TRUE(refused("get_warehouse_distribution_live").starts_with("Ошибка загрузки профиля: "));
}

TEST_F(StockDistributionTest, ReadFailuresCarryTheirPrefix) {
  run("DROP TABLE wb_warehouse_geo");
  EXPECT_EQ(refused("get_warehouse_stock_distribution"),
            "Ошибка загрузки справочника складов: no such table: wb_warehouse_geo");
  // Both tables are missing by now, and the answer names the stock table: the stock is read before
  // the warehouse reference.
  run("DROP TABLE stocks_sizes_offices");
  EXPECT_EQ(refused("get_warehouse_stock_distribution"),
            "Ошибка чтения остатков по складам: no such table: stocks_sizes_offices");
}

}  // namespace
}  // namespace quillon::logistics
