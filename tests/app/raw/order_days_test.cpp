// An order day rewritten from the stored report: its rows are the day's stored sales, as the
// sale-to-order mapping makes them from the lines, whichever run stored them; with a seller, that
// seller's only.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/analytics/store/financial_reports.h"
#include "app/raw/order_days.h"
#include "app/raw/raw_to_db_mapper.h"
#include "core/sqlite/record_row.h"
#include "tests/app/db/store_test_support.h"

namespace quillon::app {
namespace {

// rr_dt is the same 2024-05-13 for all lines while order_dt varies, so rows found under the 11th
// or 12th can only have come from the order day, not the report day.
analytics::FinancialReportRow line(std::int64_t rrd_id, std::string doc_type, std::string order_dt,
                                   std::int64_t nm_id) {
  analytics::FinancialReportRow row;
  row.rrd_id = rrd_id;
  row.rr_dt = "2024-05-13";
  row.doc_type_name = std::move(doc_type);
  row.order_dt = std::move(order_dt);
  row.nm_id = nm_id;
  row.subject_name = "Платья";
  row.brand_name = "Бренд";
  row.barcode = "460" + std::to_string(nm_id);
  row.quantity = 2;
  row.retail_price_withdisc_rub = 990.5;
  row.office_name = "Коледино";
  row.site_country = "Россия";
  return row;
}

class OrderDays : public db::test::StoreTest {
 protected:
  // seller_condition is pasted into the SQL after the WHERE clause, so it has to begin with "
  // AND". Rows come back by id, which makes a comparison with the mapper's vector check their
  // order too.
  std::vector<analytics::OrderRow> orders_of(std::string_view day, std::string_view seller_condition = "") {
    auto read = db().with_connection([&](sqlite::Connection& connection) {
      return connection.query_rows(
          "SELECT date, nm_id, product_name, quantity, total_price, warehouse, region, category, subject, brand, "
          "barcode, order_type, cancel_dt, is_cancel FROM orders WHERE date = ?1" +
              std::string(seller_condition) + " ORDER BY id",
          {day}, sqlite::read_record<analytics::OrderRow>);
    });
    EXPECT_TRUE(read) << read.error().message;
    // A failed read is reported above and then gives an empty list, so the caller's own comparison
    // still runs.
    return read.value_or(std::vector<analytics::OrderRow>{});
  }

  // Without a seller the day is rewritten as a whole. A failure counts as 0 after it is reported,
  // which a test expecting 0 must not mistake for an empty day.
  std::size_t rewrite(std::string_view day, std::optional<std::int64_t> seller = std::nullopt) {
    auto written = db().with_connection(
        [&](sqlite::Connection& connection) { return raw::rewrite_order_day(connection, day, seller); });
    EXPECT_TRUE(written) << written.error().message;
    return written.value_or(0);
  }
};

TEST_F(OrderDays, ADayTakesEveryStoredSaleOfItAsTheMappingMakesIt) {
  // Two runs' sales of the 11th, a return and a sale of another day; a stale row of the 11th.
  const std::vector<analytics::FinancialReportRow> first{line(1, "Продажа", "2024-05-11T09:00:00Z", 7),
                                                         line(2, "Возврат", "2024-05-11T10:00:00Z", 7),
                                                         line(3, "Продажа", "2024-05-12T10:00:00Z", 9)};
  // A corrected sale counts as a sale, and its time without a "Z" still falls on the 11th.
  const std::vector<analytics::FinancialReportRow> second{line(4, "Продажа корректировка", "2024-05-11T15:00:00", 8)};
  ASSERT_TRUE(analytics::insert_financial_report_rows(db(), first));
  ASSERT_TRUE(analytics::insert_financial_report_rows(db(), second));
  // Article 5 is in no stored line: its row on the 11th has to go, and its row on the 12th has to
  // outlive the rewrite of the 11th.
  run("INSERT INTO orders (date, nm_id) VALUES ('2024-05-11', 5), ('2024-05-12', 5)");

  EXPECT_EQ(raw::sale_order_days(first), (std::set<std::string>{"2024-05-11", "2024-05-12"}));
  EXPECT_EQ(rewrite("2024-05-11"), 2u);
  const std::vector<analytics::FinancialReportRow> sales{first[0], second[0]};
  EXPECT_EQ(orders_of("2024-05-11"), raw::map_sales_to_orders_by_date(sales).at("2024-05-11"));
  // Another day is left to its own rewrite; a day without sales is emptied.
  EXPECT_EQ(orders_of("2024-05-12").size(), 1u);
  EXPECT_EQ(rewrite("2024-05-10"), 0u);
  EXPECT_TRUE(orders_of("2024-05-10").empty());
}

TEST_F(OrderDays, ASellersDayTakesItsOwnSalesAndLeavesTheOthers) {
  const std::vector<analytics::FinancialReportRow> own{line(1, "Продажа", "2024-05-11T09:00:00Z", 7)};
  const std::vector<analytics::FinancialReportRow> other{line(2, "Продажа", "2024-05-11T10:00:00Z", 8)};
  // The last argument is the seller the line is stored under: article 7 belongs to seller 2,
  // article 8 to seller 1.
  ASSERT_TRUE(analytics::insert_financial_report_rows(db(), own, 2));
  ASSERT_TRUE(analytics::insert_financial_report_rows(db(), other, 1));
  run("INSERT INTO orders (date, nm_id, seller_id) VALUES ('2024-05-11', 5, 1)");

  EXPECT_EQ(rewrite("2024-05-11", 2), 1u);
  EXPECT_EQ(orders_of("2024-05-11", " AND seller_id = 2"), raw::map_sales_to_orders_by_date(own).at("2024-05-11"));
  // The size is asserted because the next line indexes the list. Article 5 there, and not 8, shows
  // that seller 1's row was neither deleted nor rebuilt from that seller's stored sale.
  ASSERT_EQ(orders_of("2024-05-11", " AND seller_id = 1").size(), 1u);
  EXPECT_EQ(orders_of("2024-05-11", " AND seller_id = 1")[0].nm_id, 5);
}

}  // namespace
}  // namespace quillon::app
