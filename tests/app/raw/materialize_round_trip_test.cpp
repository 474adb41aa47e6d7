// A store holding one answer of every kind rebuilds every table: after the seller's rows are deleted,
// a second run restores exactly the rows the first one wrote.

#include <array>

#include <gtest/gtest.h>

#include "tests/app/raw/materialize_test_support.h"

namespace quillon::app::test {
namespace {

using namespace std::chrono_literals;

// Fills the raw store with one day's answers for seller 1, materialises them, deletes the table
// rows and materialises again, expecting identical rows. put_one_day writes to the store and not
// to the tables, so both runs work from the same eleven answers. table_rows takes the snapshots
// that are compared, in the order of rebuilt_table_queries, so that an index into a snapshot also
// names its table.
class MaterializeRoundTripTest : public MaterializeTest {
 protected:
  // One day's answers of every kind, as the interval synchronisation with its compliance pass and
  // the supply synchronisation store them.
  void put_one_day() {
    const auto day = time::CalendarDay{std::chrono::year{2024} / 5 / 13};
    // The first line carries an order time, from which its row in orders is dated; the second has
    // none. Both lines share the report day 2024-05-13.
    put(wb_financial, wb_financial.params(day, day),
        report_body({report_line(1, "2024-05-13", 7, "2024-05-12T10:00:00"), report_line(2, "2024-05-13", 8)}));
    put(wb_orders, wb_orders.params(day),
        market::write_wb_orders_items(
            {geo_order("2024-05-13T09:00:00", "s1", 7), geo_order("2024-05-13T11:00:00", "s2", 8)}));
    put(wb_campaigns, wb_campaigns.params(day, day),
        market::write_campaign_stats({campaign(31, "2024-05-13", 7, 120)}));
    put(wb_analytics, wb_analytics.params(day),
        market::write_analytics_data_list(
            {funnel_value(7, market::AnalyticsMetric::OrderCount, 4, "2024-05-13T21:00:00Z"),
             funnel_value(8, market::AnalyticsMetric::OrderSum, 900, "2024-05-13T21:00:00Z")}));
    // Product 8 has zero stock and still yields its analytics rows: 2 funnel rows plus 2 products
    // times 3 stock rows make the 8 counted below.
    put(wb_stocks, wb_stocks.params(day),
        market::write_stock_product_data_list({stock_product(7, 12), stock_product(8, 0)}));
    const std::array<std::int32_t, 2> statuses{5, 6};
    put(wb_supplies, wb_supplies.params("2024-05-01", "2024-05-13", statuses, 0, 1000),
        market::write_wb_supplies({supply(41, 5, "2024-05-02T00:00:00")}));
    const std::string instants = period_params_json("2024-05-13T00:00:00Z", "2024-05-13T00:00:00Z");
    put(wb_penalties, instants, market::write_wb_measurement_penalty_list({penalty(1, 7)}));
    put(wb_warehouse_measurements, instants, market::write_wb_warehouse_measurement_list({measurement(2, 7)}));
    put(wb_deductions, instants, market::write_wb_deduction_list({deduction(7, "2024-05-13T12:00:00")}));
    put(wb_goods_labeling, period_params_json("2024-05-13", "2024-05-13"),
        market::write_wb_goods_labeling_item_list({labeling_fine(8, "2024-05-13T13:00:00")}));
    put(wb_antifraud_details, no_params_json(),
        market::write_wb_antifraud_order_list({antifraud_order(7, "2024-05-13")}));
  }

  std::vector<std::vector<std::string>> table_rows() {
    std::vector<std::vector<std::string>> all;
    for (const auto& [table, sql] : rebuilt_table_queries) all.push_back(rows(sql));
    return all;
  }
};

TEST_F(MaterializeRoundTripTest, DeletedRowsOfEveryTableComeBackFromTheStore) {
  put_one_day();
  const auto first = materialize();
  const auto written = table_rows();
  // Without this check a table that was never filled would equal its empty rebuild, and the
  // comparison after the second run would prove nothing.
  for (std::size_t i = 0; i < rebuilt_table_queries.size(); ++i)
    EXPECT_FALSE(written[i].empty()) << rebuilt_table_queries[i].first;
  // The funnel rows of both products and the three stock rows of each.
  EXPECT_EQ(count("analytics"), 8);

  // Seller 1 is the default seller of put. The stored answers and their index stay, so the second
  // run has everything it needs.
  for (const std::string_view table : rebuilt_tables) run("DELETE FROM " + std::string(table) + " WHERE seller_id = 1");
  // A later clock shows that compliance rows take synced_at from the fetch time of the stored
  // answer, not from the run. The step is only seconds because stock-derived analytics rows carry
  // the day of the rebuild.
  clock_.advance(5s);
  const auto report = materialize("{}");
  EXPECT_EQ(table_rows(), written);
  // Eleven answers were put, yet twelve reads are counted: the stock answer serves both
  // stocks_products and analytics.
  EXPECT_EQ(report.total_blobs_read, 12u);
  EXPECT_EQ(report.total_rows_inserted, first.total_rows_inserted);
  EXPECT_EQ(report.total_errors, 0u);
  for (const auto& stats : report.per_class)
    EXPECT_TRUE(stats.errors.empty()) << raw::table_class_name(stats.table_class);
  EXPECT_TRUE(report.normalized_metrics_recomputed);
  // The range follows the report day of the lines, not 2024-05-12, when the first line's order was
  // placed.
  EXPECT_EQ(report.normalized_metrics_date_range, (std::pair<std::string, std::string>{"2024-05-13", "2024-05-13"}));
}

}  // namespace
}  // namespace quillon::app::test
