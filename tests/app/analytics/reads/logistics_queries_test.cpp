// The logistics and warehouse queries over small fixtures: routes, ABC classes, names, the
// localization history and its upsert, warehouse districts, logistics charges with districts (in one
// range or a month at a time), and stock and order counts by warehouse.

#include "app/analytics/reads/logistics_queries.h"

#include <algorithm>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "app/analytics/store/financial_reports.h"
#include "core/console.h"
#include "core/json/json.h"
#include "tests/app/analytics/analytics_store_support.h"
#include "tests/app/analytics/utc_days.h"

namespace quillon::analytics {
namespace {

using test::ok;

// A line of the realization report: its srid, operation, day and report.
struct ReportLine {
  std::string srid, oper, rr_dt;
  std::int32_t report_type = 1;
};

// Two kinds of fixture rows feed these tests. Charges pass through the store's own writer, while
// orders go in as plain SQL, so an order holds just the columns named in that statement.
class LogisticsQueriesTest : public test::AnalyticsStoreTest {
 protected:
  // Writes the lines, each of the office Коледино for 50 roubles, its nm_id its place in the list from 1.
  void insert_lines(std::span<const ReportLine> lines) {
    std::vector<FinancialReportRow> rows;
    for (const ReportLine& line : lines) {
      FinancialReportRow row;
      // The size is taken before the row is pushed, so ids run from 1. The third line gets rrd_id
      // 3 and nm_id 3, which lets an expected row be traced back to its line by nm_id alone.
      row.rrd_id = static_cast<std::int64_t>(rows.size()) + 1;
      row.srid = line.srid;
      row.supplier_oper_name = line.oper;
      row.rr_dt = line.rr_dt;
      row.report_type = line.report_type;
      row.nm_id = row.rrd_id;
      row.office_name = "Коледино";
      row.delivery_rub = 50;
      rows.push_back(row);
    }
    ok(insert_financial_report_rows(db(), rows));
  }

  // The values are formatted straight between single quotes, so a text given here must hold no
  // apostrophe. The defaults make an order that counts: Russian, not cancelled, placed on
  // 2024-05-01.
  void order(std::string_view srid, std::string_view warehouse, std::string_view country = "Россия",
             std::string_view district = "ЦФО", bool cancelled = false, std::string_view date = "2024-05-01") {
    run(fmt::format("INSERT INTO orders_geo (date, nm_id, srid, is_cancel, warehouse, country_name, "
                    "oblast_okrug_name) VALUES ('{}', 1, '{}', {}, '{}', '{}', '{}')",
                    date, srid, cancelled ? 1 : 0, warehouse, country, district));
  }
};

// Orders a and b remain. An empty country still counts as Russian (b), while c falls out by
// country, d as cancelled and e because it is a day past the range, whose last day is included.
TEST_F(LogisticsQueriesTest, OrderRoutesAreTheRussianOrdersNotCancelled) {
  order("a", "Коледино", "Россия", "ЦФО");
  order("b", "Казань", "", "ПФО");
  order("c", "Коледино", "Казахстан", "");
  order("d", "Коледино", "Россия", "ЦФО", true);
  order("e", "Коледино", "Россия", "ЦФО", false, "2024-05-02");
  // The rows' texts live in the pool of the read they came with.
  OrderRoutes read = ok(list_order_routes(db(), "2024-05-01", "2024-05-01"));
  std::vector<OrderRouteRow>& routes = read.rows;
  // Sorting by warehouse keeps the check free of the order in which the query returns its rows. It
  // is done through a reference, so the rows stay beside the read that owns their texts.
  std::ranges::sort(routes, {}, &OrderRouteRow::warehouse);
  EXPECT_EQ(routes, (std::vector<OrderRouteRow>{{1, "Казань", "ПФО"}, {1, "Коледино", "ЦФО"}}));
}

// Product 1 has its March row inserted before its January row, so the expected C shows that the
// date decides and not the insertion order. The later cost_price row of product 3 must not hide
// its class B.
TEST_F(LogisticsQueriesTest, AbcClassesKeepTheLatestTextRowAndSkipNumbers) {
  run("INSERT INTO product_attributes (nm_id, attribute_key, value, date) VALUES "
      "(1, 'abc_class', 'C', '2024-03-01'), (1, 'abc_class', 'A', '2024-01-01'), "
      "(2, 'abc_class', 3, '2024-01-01'), (3, 'abc_class', 'B', '2024-01-01'), (3, 'cost_price', 10, '2024-02-01')");
  // The capture has to exist before the read, because the line about the skipped row is written
  // while the query runs.
  console::Capture capture;
  EXPECT_EQ(ok(list_abc_classes(db())), (AbcClasses{{1, "C"}, {3, "B"}}));
  EXPECT_EQ(capture.lines(console::Stream::err),
            std::vector<std::string>{"[Analytics] abc_class товара 2 не текст, строка пропущена"});
}

// A SKU whose name is empty stays in the map with an empty text, so a caller can tell it from an
// unknown SKU.
TEST_F(LogisticsQueriesTest, KnownSkuNamesMapEveryRow) {
  run("INSERT INTO known_skus (nm_id, product_name) VALUES (1, 'Платье'), (2, '')");
  EXPECT_EQ(ok(list_known_sku_names(db())), (SkuNames{{1, "Платье"}, {2, ""}}));
}

// Day comes first here, but computed_at comes first in the record, so the two are swapped in the
// initializer. The id is 0 until the test sets it from the upsert's result, and the fixed figures
// are the ones the JSON check spells out.
LocalizationHistoryRow localization(std::string day, std::string computed_at, double index,
                                    std::string source = "computed") {
  return {0, std::move(computed_at), std::move(day), 1, index, 40.5, 100, 80, 3, std::move(source)};
}

TEST_F(LogisticsQueriesTest, LocalizationUpsertKeepsOneRowPerDaySellerAndSource) {
  // The history is read back from the current day, so a fixed date would drop out of the list as
  // time passes.
  const std::string today = app::test::utc_day(0);
  const std::int64_t first = ok(upsert_localization_index(db(), localization(today, "2024-05-01T10:00:00", 0.5)));
  // Same day, seller and source as the first call, so the row is overwritten in place: its id
  // stays and 0.7 replaces 0.5. A different source, as in the next call, gets a row of its own.
  const std::int64_t again = ok(upsert_localization_index(db(), localization(today, "2024-05-01T11:00:00", 0.7)));
  EXPECT_EQ(first, again);
  const std::int64_t official =
      ok(upsert_localization_index(db(), localization(today, "2024-05-01T12:00:00", 0.9, "wb_official")));
  EXPECT_NE(official, first);

  const auto rows = ok(list_localization_history(db(), 0));
  ASSERT_EQ(rows.size(), 2u);
  LocalizationHistoryRow expected = localization(today, "2024-05-01T11:00:00", 0.7);
  expected.id = first;
  // Both rows are for the same day, so the higher id leads: the official row is at 0 and the
  // computed one at 1.
  EXPECT_EQ(rows[1], expected);
  // Field names and their order are part of the check. The doubled braces are fmt's escape for
  // literal ones.
  EXPECT_EQ(json::write(rows[1]),
            fmt::format("{{\"id\":{},\"computed_at\":\"2024-05-01T11:00:00\",\"computed_for_date\":\"{}\","
                        "\"seller_id\":1,\"localization_index\":0.7,\"distribution_index\":40.5,\"total_orders\":100,"
                        "\"local_orders\":80,\"exception_orders\":3,\"source\":\"computed\"}}",
                        first, today));
}

// Each computed row takes its day offset as its index, so the listed values tell which row is
// which. The official row, added last with index 10, shares today with index 0 and precedes it by
// its higher id.
TEST_F(LogisticsQueriesTest, LocalizationHistoryIsNewestDayFirstThenHigherId) {
  for (int offset : {-1, 2, 0}) {
    ok(upsert_localization_index(db(), localization(app::test::utc_day(offset), "t", offset)));
  }
  ok(upsert_localization_index(db(), localization(app::test::utc_day(0), "t", 10, "wb_official")));
  std::vector<std::pair<std::string, double>> listed;
  // Zero days back starts at today: yesterday's row is left out, and the day after tomorrow is
  // kept, as the list has no upper bound at today.
  for (const auto& row : ok(list_localization_history(db(), 0))) {
    listed.emplace_back(row.computed_for_date, row.localization_index);
  }
  EXPECT_EQ(listed, (std::vector<std::pair<std::string, double>>{
                        {app::test::utc_day(2), 2}, {app::test::utc_day(0), 10}, {app::test::utc_day(0), 0}}));
  // One day back also takes in yesterday, which gives all four rows.
  EXPECT_EQ(ok(list_localization_history(db(), 1)).size(), 4u);
}

TEST_F(LogisticsQueriesTest, ActiveWarehouseDistrictsByOfficeName) {
  // Clears whatever the table already holds, so the exact list below rests on the three inserted
  // offices alone.
  run("DELETE FROM wb_warehouse_geo");
  run("INSERT INTO wb_warehouse_geo (office_name, federal_district, is_active) VALUES "
      "('Электросталь', 'ЦФО', 1), ('Казань', 'ПФО', 1), ('Закрытый', 'СФО', 0)");
  // The closed office is dropped, and the other two come back by name although they were inserted
  // the other way round.
  const auto rows = ok(list_active_warehouse_districts(db()));
  EXPECT_EQ(rows, (std::vector<WarehouseDistrictRow>{{"Казань", "ПФО"}, {"Электросталь", "ЦФО"}}));
  EXPECT_EQ(json::write(rows[0]), R"({"office_name":"Казань","federal_district":"ПФО"})");
}

// The district is found by srid without regard to the order's own date: orders from a year before,
// a month before and even a month after the charge all supply theirs.
TEST_F(LogisticsQueriesTest, LogisticsChargesCarryTheirOrdersDistrictHoweverLongBeforeTheOrderWasPlaced) {
  order("matched", "Коледино", "Россия", "ЦФО");
  order("no-district", "Коледино", "Россия", "");
  order("last-year", "Коледино", "Россия", "ПФО", false, "2023-05-01");
  order("month-before", "Коледино", "Россия", "СФО", false, "2024-04-01");
  order("later", "Коледино", "Россия", "УФО", false, "2024-06-01");
  const ReportLine lines[] = {
      {"matched", "Логистика", "2024-05-01"},        {"unknown", "Логистика", "2024-05-02T08:00:00"},
      {"", "Логистика", "2024-05-01"},               {"no-district", "Логистика", "2024-05-01"},
      {"matched", "Продажа", "2024-05-01"},          {"matched", "Логистика", "2024-05-01", 2},
      {"matched", "Логистика", "2024-05-03"},        {"last-year", "Логистика", "2024-05-02"},
      {"month-before", "Логистика", "2024-05-01"},   {"later", "Логистика", "2024-05-02"},
      {"later", "Логистика", "2024-05-01"},          {"month-before", "Логистика", "2024-05-02"},
  };
  insert_lines(lines);
  const auto charges = ok(list_logistics_with_districts(db(), "2024-05-01", "2024-05-02"));
  auto listed = charges.rows;
  std::ranges::sort(listed, {}, &LogisticsDeliveryRow::nm_id);
  EXPECT_EQ(listed, (std::vector<LogisticsDeliveryRow>{{1, "Коледино", 50, "ЦФО"},
                                                       {2, "Коледино", 50, std::nullopt},
                                                       {3, "Коледино", 50, std::nullopt},
                                                       {4, "Коледино", 50, std::nullopt},
                                                       {8, "Коледино", 50, "ПФО"},
                                                       {9, "Коледино", 50, "СФО"},
                                                       {10, "Коледино", 50, "УФО"},
                                                       {11, "Коледино", 50, "УФО"},
                                                       {12, "Коледино", 50, "СФО"}}));
}

// The lines sit on the seams between months, such as 2024-05-31T23:59:59 and 2024-06-01, where a
// split read could lose a charge or take it twice. They are stored out of date order on purpose of
// the comparison below.
TEST_F(LogisticsQueriesTest, LogisticsChargesReadAMonthAtATimeAreTheOneRangesRows) {
  order("a", "Коледино", "Россия", "ЦФО");
  const ReportLine lines[] = {
      {"a", "Логистика", "2024-06-01"},           {"a", "Логистика", "2024-04-29"},
      {"a", "Логистика", "2024-04-30"},           {"", "Логистика", "2024-05-31T23:59:59"},
      {"a", "Логистика", "2024-05-01T00:00:00"},  {"b", "Логистика", "2024-06-30T10:00:00"},
      {"a", "Логистика", "2024-05-31"},           {"a", "Логистика", "2024-07-01"},
      {"b", "Логистика", "2024-06-01T00:00:00"},  {"a", "Логистика", "2024-05-15"},
  };
  insert_lines(lines);
  // The ranges cover three months in part or whole, two days across a seam, one full month, and a
  // start later than its end.
  for (const auto& [from, to] : {std::pair{"2024-04-30", "2024-06-30"}, std::pair{"2024-05-31", "2024-06-01"},
                                 std::pair{"2024-05-01", "2024-05-31"}, std::pair{"2024-06-02", "2024-06-01"}}) {
    const auto by_months = ok(list_logistics_with_districts(db(), from, to));
    // The overload on a held connection is the reference for the one on the store.
    const auto one_range = ok(db().with_connection(
        [&](sqlite::Connection& connection) { return list_logistics_with_districts(connection, from, to); }));
    // Neither side is sorted, so the monthly read must also return its rows in the same order.
    EXPECT_EQ(by_months.rows, one_range.rows) << from << " " << to;
  }
  // Eight of the ten lines are in the range; 2024-04-29 and 2024-07-01 fall just outside. A fixed
  // count keeps the comparison from passing on two empty reads.
  EXPECT_EQ(ok(list_logistics_with_districts(db(), "2024-04-30", "2024-06-30")).rows.size(), 8u);
}

TEST_F(LogisticsQueriesTest, LatestProductStockLeavesOutZeroAndSaturates) {
  EXPECT_TRUE(ok(list_latest_product_stock(db())).empty());
  // The latest date is that of the whole table: product 4, last seen on 2024-05-01, is absent, and
  // product 1 shows 3 instead of 10. Five billion does not fit an unsigned 32-bit count and
  // becomes 4294967295.
  run("INSERT INTO stocks_products (date, nm_id, stock_count) VALUES "
      "('2024-05-01', 1, 10), ('2024-05-01', 4, 10), ('2024-05-02', 1, 3), ('2024-05-02', 2, 0), "
      "('2024-05-02', 3, 5000000000)");
  EXPECT_EQ(ok(list_latest_product_stock(db())), (ProductStock{{1, 3}, {3, 4294967295u}}));
}

// Тула has four Russian orders plus one from abroad, so it ties with Алексин at 5 and the name
// decides. The cancelled order would have made it 6, and the order without a warehouse gives no
// row.
TEST_F(LogisticsQueriesTest, WarehouseOrdersAreMostFirstThenByName) {
  for (int n = 0; n < 7; ++n) order(fmt::format("k{}", n), "Коледино");
  for (int n = 0; n < 4; ++n) order(fmt::format("t{}", n), "Тула");
  for (int n = 0; n < 5; ++n) order(fmt::format("a{}", n), "Алексин");
  order("empty", "");
  order("cancelled", "Тула", "Россия", "ЦФО", true);
  order("abroad", "Тула", "Казахстан", "");  // every country counts here
  EXPECT_EQ(ok(count_orders_by_warehouse(db(), "2024-05-01", "2024-05-01")),
            (std::vector<WarehouseOrdersRow>{{"Коледино", 7}, {"Алексин", 5}, {"Тула", 5}}));
}

// Product 1 in Коледино adds 4 and 3 over its sizes. The -1 is skipped, since adding it would give
// 6, and the 50 belongs to an older date. Stock with no office name and a sum of zero give no row.
TEST_F(LogisticsQueriesTest, StockBySkuAndOfficeSumsAvailableStockOfTheLatestDate) {
  run("INSERT INTO stocks_sizes_offices (date, nm_id, chrt_id, office_id, office_name, stock_count_office) VALUES "
      "('2024-05-01', 1, 1, 1, 'Коледино', 50), ('2024-05-02', 1, 1, 1, 'Коледино', 4), "
      "('2024-05-02', 1, 2, 1, 'Коледино', 3), ('2024-05-02', 1, 3, 1, 'Коледино', -1), "
      "('2024-05-02', 1, 4, 2, '', 9), ('2024-05-02', 2, 1, 3, 'Казань', 0), "
      "('2024-05-02', 3, 1, 1, 'Коледино', 3000000000), ('2024-05-02', 3, 2, 1, 'Коледино', 3000000000)");
  // The limit applies to the sum as well: two sizes of three billion each fit on their own, but
  // together they end at 4294967295.
  auto rows = ok(sum_stock_by_sku_and_office(db()));
  std::ranges::sort(rows, {}, &SkuOfficeUnitsRow::nm_id);
  EXPECT_EQ(rows, (std::vector<SkuOfficeUnitsRow>{{1, "Коледино", 7}, {3, "Коледино", 4294967295u}}));
}

// A poisoned lock comes back as an error value from a read and from a write alike, instead of an
// empty list or an id.
TEST_F(LogisticsQueriesTest, ReadsFailWholeOnAPoisonedLock) {
  poison_lock();
  EXPECT_EQ(list_order_routes(db(), "2024-05-01", "2024-05-01").error().message, "db mutex poisoned");
  EXPECT_EQ(upsert_localization_index(db(), localization("2024-05-01", "t", 1)).error().message,
            "db mutex poisoned");
}

}  // namespace
}  // namespace quillon::analytics
