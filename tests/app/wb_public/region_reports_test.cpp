// The regional demand and stock reports over stored orders and office stocks, through the commands.

#include "app/wb_public/region_reports.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include <fmt/format.h>

#include "core/json/json.h"
#include "tests/app/wb_public/wb_public_test_support.h"

namespace quillon::wb_public::test {
namespace {

// The store tests' clock stands at 2025-03-01 (UTC, offset 0).
constexpr std::string_view today = "2025-03-01";
constexpr std::string_view month_ago = "2025-01-29";  // today - 31
constexpr std::string_view central = "Центральный федеральный округ";

class RegionReports : public WbPublicTest {
 protected:
  // The running number makes each srid distinct, so two orders with the same product and place
  // still count as two.
  void order(std::int64_t nm_id, std::string_view country, std::string_view district, std::string_view date = today,
             bool cancelled = false) {
    run(fmt::format("INSERT INTO orders_geo (date, nm_id, srid, is_cancel, country_name, oblast_okrug_name) "
                    "VALUES ('{}', {}, 's{}', {}, '{}', '{}')",
                    date, nm_id, ++orders_, cancelled ? 1 : 0, country, district));
  }
  // The counter gives each row its own chrt_id and office_id. Rows of one office therefore share
  // nothing but the name, and the reports have to group by it.
  void stock(std::string_view date, std::int64_t nm_id, std::string_view office, std::int64_t units) {
    ++stocks_;
    run(fmt::format("INSERT INTO stocks_sizes_offices (date, nm_id, product_name, size_name, chrt_id, office_id, "
                    "office_name, stock_count_office) VALUES ('{}', {}, 'Платье', '42', {}, {}, '{}', {})",
                    date, nm_id, stocks_, stocks_, office, units));
  }
  // The orders of the regional checks.
  void add_orders() {
    // In the default period these give the central district 3 (two of product 1, one of product 2
    // with no country), the Volga district 1 and the other countries 2 + 1 = 3. The Russian order
    // with no district counts nowhere, the cancelled one is left out, and the last is 31 days old
    // and just outside the period.
    order(1, "Россия", central);
    order(1, "Россия", central);
    order(2, "", central);
    order(1, "Россия", "Приволжский федеральный округ");
    order(2, "Россия", "");
    order(1, "Беларусь", "");
    order(1, "Беларусь", "");
    order(2, "Казахстан", "");
    order(1, "Россия", central, today, true);
    order(2, "Россия", central, month_ago);
  }
  void add_stocks() {
    // The reports use the newest date alone, so the 100 units of the day before do not count. The
    // office "Марс-1" belongs to no known district, and the -1 is there to show that a negative
    // stock counts as 0.
    stock("2025-02-28", 1, "Коледино", 10);
    stock("2025-02-28", 1, "Казань", 4);
    stock("2025-02-28", 1, "Марс-1", 3);
    stock("2025-02-28", 2, "Казань", 5);
    stock("2025-02-28", 2, "Коледино", -1);
    stock("2025-02-27", 2, "Коледино", 100);
  }

 private:
  int orders_ = 0;
  int stocks_ = 0;
};

TEST_F(RegionReports, DemandCountsEveryRegionByOrdersDescending) {
  // Regions without orders are listed too, in order of their id.
  EXPECT_TRUE(ok("get_region_demand").starts_with(R"([{"region_id":1,"region_label":"Москва","orders":0},)"));
  add_orders();
  // Regions 3 and 12 both have 3 orders; the lower id comes first, as it does among the zeros.
  EXPECT_EQ(ok("get_region_demand"),
            R"([{"region_id":3,"region_label":"ЦФО","orders":3},{"region_id":12,"region_label":"ЕАЭС","orders":3},)"
            R"({"region_id":5,"region_label":"ПФО","orders":1},{"region_id":1,"region_label":"Москва","orders":0},)"
            R"({"region_id":2,"region_label":"МО","orders":0},{"region_id":4,"region_label":"СЗФО","orders":0},)"
            R"({"region_id":6,"region_label":"ЮФО","orders":0},{"region_id":7,"region_label":"СКФО","orders":0},)"
            R"({"region_id":8,"region_label":"УФО","orders":0},{"region_id":9,"region_label":"СФО","orders":0},)"
            R"({"region_id":10,"region_label":"ДВФО","orders":0},)"
            R"({"region_id":11,"region_label":"Иркутск","orders":0}])");
  // A period of 31 days reaches back to 2025-01-29 inclusive, so the old central order joins the
  // count and makes 4.
  EXPECT_TRUE(ok("get_region_demand", R"({"periodDays":31})")
                  .starts_with(R"([{"region_id":3,"region_label":"ЦФО","orders":4},)"));
  // An order from yesterday. Period 0 means today alone, so the central count stays at 3.
  order(1, "Россия", central, "2025-02-28");
  EXPECT_TRUE(ok("get_region_demand", R"({"periodDays":0})")
                  .starts_with(R"([{"region_id":3,"region_label":"ЦФО","orders":3},)"));
  // The largest 32-bit unsigned value still reads as a number, so the refusal comes from the
  // command's own check of the period.
  EXPECT_EQ(refused("get_region_demand", R"({"periodDays":4294967295})"), "Некорректный период: 4294967295");
}

TEST_F(RegionReports, DemandPerProductOfOneDistrict) {
  add_orders();
  run("INSERT INTO known_skus (nm_id, product_name) VALUES (1, 'Платье')");
  // Product 2 has no row in known_skus; it is still listed, with an empty name.
  const std::string expected =
      R"([{"nm_id":1,"product_name":"Платье","orders":2},{"nm_id":2,"product_name":"","orders":1}])";
  EXPECT_EQ(ok("get_demand_per_sku_in_fo", R"({"fo":"Центральный федеральный округ"})"), expected);
  // The short label works like the full name, and 30 days gives the same answer as no period at
  // all.
  EXPECT_EQ(ok("get_demand_per_sku_in_fo", R"({"fo":"ЦФО","periodDays":30})"), expected);
  EXPECT_EQ(ok("get_demand_per_sku_in_fo", R"({"fo":"Приволжский"})"),
            ok("get_demand_per_sku_in_fo", R"({"fo":"ПФО"})"));
  // Moscow is a region of the demand report but not a federal district, so it is refused here.
  EXPECT_EQ(refused("get_demand_per_sku_in_fo", R"({"fo":"Москва"})"), "Неизвестный ФО: Москва");
}

TEST_F(RegionReports, StockPerProductByDistrict) {
  EXPECT_EQ(ok("get_office_stocks_total"), "[]");
  add_stocks();
  // Product 1 has 10 + 4 + 3 = 17 units. The 3 at the unknown office enter the total but no
  // district, so the largest other district is the Volga one with 4. Product 2 totals 5, not 4,
  // since its -1 counts as 0.
  EXPECT_EQ(ok("get_stock_per_sku_in_fo", R"({"fo":"ЦФО"})"),
            R"([{"nm_id":1,"units_in_fo":10,"total_units":17,"max_other_fo":{"fo":"ПФО","units":4}},)"
            R"({"nm_id":2,"units_in_fo":0,"total_units":5,"max_other_fo":{"fo":"ПФО","units":5}}])");
  EXPECT_EQ(refused("get_stock_per_sku_in_fo", R"({"fo":"Марс"})"), "Неизвестный ФО: Марс");

  const auto totals = json::read<std::vector<OfficeStockTotalRow>>(ok("get_office_stocks_total"),
                                                                   json::Use::stored_data).value();
  // Collected into a map because the order of the rows is not part of this check. Kazan's 9 is 4 +
  // 5, summed over two products.
  std::map<std::string, std::int64_t> by_office;
  for (const auto& row : totals) by_office[row.office_name] = row.total_stock;
  EXPECT_EQ(by_office, (std::map<std::string, std::int64_t>{{"Коледино", 10}, {"Казань", 9}, {"Марс-1", 3}}));

  run("DELETE FROM stocks_sizes_offices");
  // Stock at an unknown office alone: the total is 7, but there is no other district to name, so
  // max_other_fo is null.
  stock("2025-02-28", 3, "Марс-1", 7);
  EXPECT_EQ(ok("get_stock_per_sku_in_fo", R"({"fo":"ЦФО"})"),
            R"([{"nm_id":3,"units_in_fo":0,"total_units":7,"max_other_fo":null}])");
}

TEST_F(RegionReports, StockHealthCountsDemandedProductsWithoutStockInTheirDistrict) {
  add_orders();
  add_stocks();
  // Both products are in demand in region 3, and product 2 has no stock there, which gives 1. In
  // region 5 product 1 has 4 units in Kazan, which gives 0. Region 12 is missing despite its 3
  // orders, and so are regions without orders.
  EXPECT_EQ(ok("get_region_stock_health"),
            R"([{"region_id":3,"demanded_skus":2,"skus_without_fo_stock":1},)"
            R"({"region_id":5,"demanded_skus":1,"skus_without_fo_stock":0}])");
}

TEST_F(RegionReports, AFailingReadAnswersItsStep) {
  // From here on reads of the database fail. The prefix names the step that failed first; for
  // stock per product that is the list of warehouses, not the stock itself.
  poison_lock();
  EXPECT_EQ(refused("get_region_demand"), "Ошибка чтения orders_geo: db mutex poisoned");
  EXPECT_EQ(refused("get_office_stocks_total"), "Ошибка чтения остатков по складам: db mutex poisoned");
  EXPECT_EQ(refused("get_stock_per_sku_in_fo", R"({"fo":"ЦФО"})"),
            "Ошибка загрузки справочника складов: db mutex poisoned");
}

}  // namespace
}  // namespace quillon::wb_public::test
