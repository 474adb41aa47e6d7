// Order counts by district, country and product, and the latest stock snapshot by product,
// warehouse and size. Results without a requested order are compared as sets.

#include "app/analytics/reads/geo_stock_aggregates.h"

#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "tests/app/analytics/analytics_store_support.h"

namespace quillon::analytics {
namespace {

using test::ok;

// The writers fill the two tables the reads aggregate: `order` for the counts by district, `stock`
// for the snapshots. Both use counters for identifiers, so a test names only the values it is
// about.
class GeoStockAggregatesTest : public test::AnalyticsStoreTest {
 protected:
  // Country comes before district, and both are plain strings, so swapped arguments would compile
  // and count under the wrong scope.
  void order(std::string_view date, std::int64_t nm_id, std::string_view country, std::string_view district,
             bool cancelled = false) {
    run(fmt::format("INSERT INTO orders_geo (date, nm_id, srid, is_cancel, country_name, oblast_okrug_name) "
                    "VALUES ('{}', {}, 's{}', {}, '{}', '{}')",
                    date, nm_id, ++orders_, cancelled ? 1 : 0, country, district));
  }
  // The counter serves as both chrt_id and office_id, so two rows of one office name have
  // different ids. Sums that come out as one row per office are thus grouped by name. A stock of
  // -1 stands for unavailable.
  void stock(std::string_view date, std::int64_t nm_id, std::string_view size, std::string_view office,
             std::int64_t office_stock) {
    ++stocks_;
    run(fmt::format("INSERT INTO stocks_sizes_offices (date, nm_id, product_name, size_name, chrt_id, office_id, "
                    "office_name, stock_count_office) VALUES ('{}', {}, 'Платье', '{}', {}, {}, '{}', {})",
                    date, nm_id, size, stocks_, stocks_, office, office_stock));
  }

 private:
  int orders_ = 0;
  int stocks_ = 0;
};

// An order without a country counts as Russian, so ЦФО has 2: one of 05-01 and one of 05-02. The
// Russian order without a district keeps a row with an empty name, and foreign orders are counted
// by country.
TEST_F(GeoStockAggregatesTest, DistrictsCountRussianOrdersFirstThenForeignCountries) {
  order("2024-05-01", 1, "Россия", "ЦФО");
  order("2024-05-02", 2, "", "ЦФО");
  order("2024-05-02", 1, "Россия", "");
  order("2024-05-03", 1, "Казахстан", "");
  order("2024-05-03", 1, "Беларусь", "");
  order("2024-05-03", 1, "Россия", "ЦФО", true);
  order("2024-05-03", 1, "Казахстан", "", true);
  order("2024-05-04", 1, "Россия", "ЦФО");  // after the period

  const auto rows = ok(count_orders_by_district(db(), "2024-05-01", "2024-05-03"));
  ASSERT_EQ(rows.size(), 4u);
  // Splits the rows at the first foreign one. The two checks below then prove that no Russian row
  // follows it; within each part the order is free, so the parts are sorted before comparing.
  const auto first_foreign = std::ranges::find(rows, std::string("foreign"), &DistrictOrdersRow::scope);
  EXPECT_TRUE(std::all_of(rows.begin(), first_foreign, [](const auto& row) { return row.scope == "ru_fo"; }));
  EXPECT_TRUE(std::all_of(first_foreign, rows.end(), [](const auto& row) { return row.scope == "foreign"; }));
  std::vector<DistrictOrdersRow> russian(rows.begin(), first_foreign);
  std::vector<DistrictOrdersRow> foreign(first_foreign, rows.end());
  std::ranges::sort(russian, {}, &DistrictOrdersRow::name);
  std::ranges::sort(foreign, {}, &DistrictOrdersRow::name);
  EXPECT_EQ(russian, (std::vector<DistrictOrdersRow>{{"ru_fo", "", 1}, {"ru_fo", "ЦФО", 2}}));
  EXPECT_EQ(foreign, (std::vector<DistrictOrdersRow>{{"foreign", "Беларусь", 1}, {"foreign", "Казахстан", 1}}));

  // A period whose end is before its start matches nothing and is not an error.
  EXPECT_TRUE(ok(count_orders_by_district(db(), "2024-05-03", "2024-05-01")).empty());
  EXPECT_TRUE(ok(count_orders_by_district(db(), "2024-06-01", "2024-06-30")).empty());
}

// The country decides, not the district: the order from Казахстан is left out although it names
// ЦФО. Product 2 has only a cancelled order in ПФО and gets no row there, not a row of zero.
TEST_F(GeoStockAggregatesTest, ProductDistrictsCountOnlyRussianOrders) {
  order("2024-05-01", 1, "Россия", "ЦФО");
  order("2024-05-01", 1, "", "ЦФО");
  order("2024-05-01", 2, "Россия", "ЦФО");
  order("2024-05-01", 1, "Россия", "ПФО");
  order("2024-05-01", 1, "Казахстан", "ЦФО");
  order("2024-05-01", 2, "Россия", "ПФО", true);
  auto rows = ok(count_orders_by_sku_and_district(db(), "2024-05-01", "2024-05-01"));
  std::ranges::sort(rows, {}, [](const auto& row) { return std::pair(row.nm_id, row.federal_district); });
  EXPECT_EQ(rows, (std::vector<SkuDistrictOrdersRow>{{1, "ПФО", 1}, {1, "ЦФО", 2}, {2, "ЦФО", 1}}));
}

TEST_F(GeoStockAggregatesTest, EmptySnapshotGivesNoDateAndNoStock) {
  EXPECT_EQ(ok(latest_stock_snapshot_date(db())), std::nullopt);
  EXPECT_TRUE(ok(sum_latest_stock_by_sku_and_office(db())).empty());
  EXPECT_TRUE(ok(sum_latest_stock_by_office(db())).empty());
  EXPECT_TRUE(ok(list_latest_stock_by_size_and_office(db())).empty());
}

// The latest date is one for the whole table, not one per product: product 9, last seen on 05-01,
// disappears. The 100s of that day would show in any sum that took them in.
TEST_F(GeoStockAggregatesTest, OnlyTheLatestSnapshotCountsAndUnavailableStockAddsNothing) {
  stock("2024-05-01", 1, "M", "Коледино", 100);
  stock("2024-05-01", 9, "M", "Казань", 100);
  stock("2024-05-02", 1, "S", "Коледино", 3);
  stock("2024-05-02", 1, "M", "Коледино", 4);
  stock("2024-05-02", 1, "L", "Коледино", -1);
  stock("2024-05-02", 1, "XL", "Коледино", 0);
  stock("2024-05-02", 2, "M", "Коледино", 5);
  stock("2024-05-02", 2, "M", "Казань", -1);

  EXPECT_EQ(ok(latest_stock_snapshot_date(db())), "2024-05-02");

  auto by_sku = ok(sum_latest_stock_by_sku_and_office(db()));
  std::ranges::sort(by_sku, {}, [](const auto& row) { return std::pair(row.nm_id, row.office_name); });
  // Product 1 has 3 + 4 = 7. Adding the -1 of size L would give 6. Казань has only an unavailable
  // size, so it gets no row.
  EXPECT_EQ(by_sku, (std::vector<SkuOfficeStockRow>{{1, "Коледино", 7}, {2, "Коледино", 5}}));

  // 7 + 5 over both products; a single row needs no sorting.
  EXPECT_EQ(ok(sum_latest_stock_by_office(db())), (std::vector<OfficeStockRow>{{"Коледино", 12}}));

  auto by_size = ok(list_latest_stock_by_size_and_office(db()));
  std::ranges::sort(by_size, {}, [](const auto& row) { return std::pair(row.nm_id, row.size_name); });
  // Sizes L at -1 and XL at 0 are both left out, so the list holds only sizes in stock.
  EXPECT_EQ(by_size, (std::vector<SizeOfficeStockRow>{{1, "Платье", "M", "Коледино", 4},
                                                      {1, "Платье", "S", "Коледино", 3},
                                                      {2, "Платье", "M", "Коледино", 5}}));
}

// The Russian part can be read and has a row, but the call must return the error of the foreign
// part, not half of the counts as if they were complete.
TEST_F(GeoStockAggregatesTest, AFailingSecondStatementFailsTheWholeCount) {
  order("2024-05-01", 1, "Россия", "ЦФО");
  // A country stored as a blob reads as a type error, and only in the foreign part.
  run("INSERT INTO orders_geo (date, nm_id, srid, country_name) VALUES ('2024-05-01', 1, 'x', X'41')");
  const auto rows = count_orders_by_district(db(), "2024-05-01", "2024-05-01");
  ASSERT_FALSE(rows.has_value());
  EXPECT_EQ(rows.error().kind, sqlite::ErrorKind::invalid_column_type);
}

}  // namespace
}  // namespace quillon::analytics
