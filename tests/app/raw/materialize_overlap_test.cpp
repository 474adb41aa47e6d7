// Stored answers that overlap (a Monday's whole week beside a day of it, a day fetched twice) give
// each row once, from the most recently fetched answer; and a rebuild for another seller writes that
// seller's rows and leaves seller 1's.

#include <map>
#include <set>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "app/analytics/store/order_writers.h"
#include "app/raw/raw_to_db_mapper.h"
#include "tests/app/raw/materialize_test_support.h"

namespace quillon::app::test {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<market::WBDetailReportItem>;

// The id sorts rows within a day but is not selected, so two separate fillings of the table
// compare by content and insertion order, not by the ids they happened to receive.
constexpr std::string_view orders_sql =
    "SELECT date, nm_id, product_name, quantity, total_price, warehouse, order_type, seller_id FROM orders "
    "ORDER BY date, id";

// One sale a day from 2024-05-06 to 2024-05-12, two on 2024-05-08, each sold on its report day.
Lines week_lines(double price) {
  // Gives eight lines, with ids 6 to 12 and then 20. The one price set on all of them marks which
  // answer a stored row came from.
  Lines lines;
  for (int day = 6; day <= 12; ++day) {
    const std::string date = fmt::format("2024-05-{:02}", day);
    lines.push_back(report_line(day, date, 100 + day, date + "T10:00:00"));
  }
  lines.push_back(report_line(20, "2024-05-08", 120, "2024-05-08T11:00:00"));
  for (auto& line : lines) line.retail_price_withdisc_rub = price;
  return lines;
}

// The lines of 2024-05-08 alone, as the day's own run fetched them.
Lines day_lines(double price) {
  // Filtering the week's lines keeps ids 8 and 20 identical to their weekly copies except for the
  // price, so the two answers truly overlap.
  Lines lines = week_lines(price);
  std::erase_if(lines, [](const auto& line) { return *line.rr_dt != "2024-05-08"; });
  return lines;
}

// Adds an independent way to work out the expected orders, and a per-seller view of the rebuilt
// tables for checking that one seller's rebuild leaves another's rows alone.
class MaterializeOverlapTest : public MaterializeTest {
 protected:
  // The orders table holding the sales of `answers`, fetched oldest first, each line once from the
  // newest answer that has it.
  std::vector<std::string> orders_of_newest_lines(const std::vector<Lines>& answers) {
    // This fills the real orders table, so a caller must read the rebuilt rows before calling it
    // or they are lost.
    run("DELETE FROM orders");
    std::set<std::int64_t> taken;
    std::vector<analytics::FinancialReportRow> lines;
    for (auto answer = answers.rbegin(); answer != answers.rend(); ++answer) {
      for (const auto& line : *answer) {
        if (taken.insert(*line.rrd_id).second) lines.push_back(*raw::map_financial_row(line));
      }
    }
    // Orders are written a whole day at a time, so all lines must be gathered before they are
    // grouped. Writing answer by answer would let a later call replace a day already filled.
    for (const auto& [day, orders] : raw::map_sales_to_orders_by_date(lines)) {
      EXPECT_TRUE(analytics::replace_orders_for_date(*state_->db, day, orders));
    }
    return rows(orders_sql);
  }

  // Every rebuilt table's rows of `seller`, whole and in storage order.
  std::map<std::string_view, std::vector<std::string>> rows_of_seller(std::int64_t seller) {
    std::map<std::string_view, std::vector<std::string>> all;
    for (const std::string_view table : rebuilt_tables) {
      all[table] = rows(fmt::format("SELECT * FROM {} WHERE seller_id = {} ORDER BY rowid", table, seller));
    }
    return all;
  }
};

TEST_F(MaterializeOverlapTest, EachSaleOfOverlappingReportAnswersIsOneOrder) {
  const std::string_view week = R"({"date_from":"2024-05-06","date_to":"2024-05-12"})";
  const std::string_view day = R"({"date_from":"2024-05-08","date_to":"2024-05-08"})";
  // Both fetch orders are tried, because a rule that favoured the wider or the narrower answer
  // instead of the newer one would pass one case and fail the other.
  const struct {
    std::string_view name;
    std::vector<std::pair<std::string_view, Lines>> fetched;  // oldest first
  } cases[] = {
      {"the day fetched after its week", {{week, week_lines(990)}, {day, day_lines(1010)}}},
      {"the week fetched after its day", {{day, day_lines(990)}, {week, week_lines(1010)}}},
  };
  for (const auto& c : cases) {
    // Clears the index of stored answers so that those of the previous case do not take part in
    // this one.
    run("DELETE FROM raw_index");
    std::vector<Lines> answers;
    for (const auto& [params, lines] : c.fetched) {
      put(wb_financial, params, report_body(lines));
      answers.push_back(lines);
      // Without this step both answers would carry the same fetch time, and neither would be the
      // newer.
      clock_.advance(1s);
    }
    const auto stats = only_class(materialize(R"({"classes":["financial_reports"]})"));
    // Counting the overlap twice would give ten report lines, eight from the week and two from the
    // day, instead of eight.
    EXPECT_EQ(stats.rows_inserted, 16u) << c.name;  // eight report lines, eight orders
    // Read before the comparison below, which empties and refills the same table.
    const auto rebuilt = rows(orders_sql);
    EXPECT_EQ(rebuilt.size(), 8u) << c.name;
    EXPECT_EQ(rebuilt, orders_of_newest_lines(answers)) << c.name;
    // In both cases the answer priced 1010 is the later one, so both lines of the shared day must
    // show that price whichever answer it was.
    EXPECT_EQ(rows("SELECT rrd_id, retail_price_withdisc_rub FROM financial_reports WHERE rr_dt = '2024-05-08' "
                   "ORDER BY rrd_id"),
              (std::vector<std::string>{"8|1010", "20|1010"}))
        << c.name;
  }
}

TEST_F(MaterializeOverlapTest, TheNewerOfTwoAnswersGivesTheRowOfAKey) {
  // Stores one record of each kind with the given value in a field that is checked later. What
  // should identify the record stays the same in both fetches, so the second competes with the
  // first instead of adding a row.
  const auto fetch = [&](double value) {
    auto geo = geo_order("2024-05-13T10:00:00", "same-srid");
    geo.priceWithDisc = value;
    auto fine = penalty(1, 7);
    fine.penaltyAmount = value;
    auto deducted = deduction(7, "2024-05-13");
    deducted.bonusSumm = value;
    auto labelled = labeling_fine(7, "2024-05-13");
    labelled.amount = value;
    auto suspected = antifraud_order(7, "2024-05-13");
    suspected.sum = value;
    // Each kind under its own parameters, so that the two fetches are two stored answers.
    const std::string params = fmt::format(R"({{"fetch":{}}})", value);
    put(wb_orders, params, market::write_wb_orders_items({geo}));
    put(wb_campaigns, params, market::write_campaign_stats({campaign(1, "2024-05-13", 7, value)}));
    // The funnel and stock answers keep the same date parameter in both fetches. The read counts
    // below show that both are still stored and read.
    put(wb_analytics, R"({"date":"2024-05-13"})",
        market::write_analytics_data_list(
            {funnel_value(7, market::AnalyticsMetric::OrderCount, value, "2024-05-13T10:00:00Z")}));
    put(wb_stocks, R"({"date":"2024-05-13"})",
        market::write_stock_product_data_list({stock_product(7, static_cast<std::int64_t>(value))}));
    put(wb_penalties, params, market::write_wb_measurement_penalty_list({fine}));
    put(wb_deductions, params, market::write_wb_deduction_list({deducted}));
    put(wb_goods_labeling, params, market::write_wb_goods_labeling_item_list({labelled}));
    put(wb_antifraud_details, params, market::write_wb_antifraud_order_list({suspected}));
    clock_.advance(1s);
  };
  // The order matters: 50 is stored a second after 40, so every row checked at the end must carry
  // 50.
  fetch(40);
  fetch(50);
  const auto report = materialize(
      R"({"classes":["orders_geo","campaign_stats","analytics","stocks_products","wb_penalties","wb_deductions",)"
      R"("wb_goods_labeling","wb_antifraud_orders"]})");
  for (const auto& stats : report.per_class) {
    // The analytics class reads the funnel and the stock answers.
    EXPECT_EQ(stats.blobs_read, stats.table_class == raw::TableClass::analytics ? 4u : 2u)
        << raw::table_class_name(stats.table_class);
    EXPECT_TRUE(stats.errors.empty()) << raw::table_class_name(stats.table_class);
  }
  // Entry 0 is orders_geo, the first class requested. Two answers holding the same srid count as
  // one inserted row.
  EXPECT_EQ(report.per_class.at(0).rows_inserted, 1u);
  const std::pair<std::string_view, std::vector<std::string>> newest[] = {
      {"SELECT srid, total_price FROM orders_geo", {"same-srid|50"}},
      {"SELECT advert_id, sum FROM campaign_stats", {"1|50"}},
      // The stock-derived order count (3 in both stock answers) beside the funnel's.
      {"SELECT value FROM analytics WHERE metric = 'OrderCount' ORDER BY value", {"3", "50"}},
      {"SELECT nm_id, stock_count FROM stocks_products", {"7|50"}},
      {"SELECT dim_id, penalty_amount FROM wb_penalties", {"1|50"}},
      {"SELECT nm_id, bonus_summ FROM wb_deductions", {"7|50"}},
      {"SELECT nm_id, amount FROM wb_goods_labeling", {"7|50"}},
      {"SELECT nm_id, sum FROM wb_antifraud_orders", {"7|50"}},
  };
  for (const auto& [sql, expected] : newest) EXPECT_EQ(rows(sql), expected) << sql;
}

TEST_F(MaterializeOverlapTest, AnotherSellersRebuildWritesItsRowsAndLeavesSellerOnes) {
  run(old_seller_rows);
  // Seller 1's orders on the days that seller 2's rows are written.
  run("INSERT INTO orders (date, nm_id) VALUES ('2024-05-01', 5);"
      "INSERT INTO orders_geo (date, nm_id, srid) VALUES ('2024-05-01', 5, 'seller-1');");
  // The two rows just inserted name no seller yet belong to seller 1, as the last check of this
  // test shows. Capturing after them means their loss would be noticed.
  const auto seller_one = rows_of_seller(1);

  constexpr std::int64_t seller = 2;
  const std::string_view day = R"({"date":"2024-05-01"})";
  const std::string_view instants = R"({"date_from":"2024-05-13T00:00:00Z","date_to":"2024-05-13T00:00:00Z"})";
  // The report day is 2024-05-02 but the sale was made on 2024-05-01, and the order is filed under
  // the sale day. That puts it on the same day as seller 1's order.
  put(wb_financial, R"({"date_from":"2024-05-01","date_to":"2024-05-07"})",
      report_body({report_line(1, "2024-05-02", 7, "2024-05-01T10:00:00")}), seller);
  put(wb_orders, R"({"date_from":"2024-05-01","flag":1})",
      market::write_wb_orders_items({geo_order("2024-05-01T10:00:00", "seller-2")}), seller);
  put(wb_campaigns, day, market::write_campaign_stats({campaign(1, "2024-05-01", 7, 5)}), seller);
  put(wb_analytics, day,
      market::write_analytics_data_list(
          {funnel_value(7, market::AnalyticsMetric::OrderCount, 2, "2024-05-01T10:00:00Z")}),
      seller);
  put(wb_stocks, day, market::write_stock_product_data_list({stock_product(7, 4)}), seller);
  put(wb_supplies, "{}", market::write_wb_supplies({supply(41, 5, "2024-04-01T00:00:00")}), seller);
  put(wb_penalties, instants, market::write_wb_measurement_penalty_list({penalty(1, 7)}), seller);
  put(wb_warehouse_measurements, instants, market::write_wb_warehouse_measurement_list({measurement(1, 7)}), seller);
  put(wb_deductions, instants, market::write_wb_deduction_list({deduction(7, "2024-05-13")}), seller);
  put(wb_goods_labeling, instants, market::write_wb_goods_labeling_item_list({labeling_fine(7, "2024-05-13")}),
      seller);
  put(wb_antifraud_details, "{}", market::write_wb_antifraud_order_list({antifraud_order(7, "2024-05-13")}), seller);

  // No classes are named, so all eleven run, and each must find the answer stored for seller 2
  // above.
  const auto report = materialize(R"({"sellerId":2})");
  for (const auto& stats : report.per_class) {
    EXPECT_TRUE(stats.errors.empty()) << raw::table_class_name(stats.table_class);
    EXPECT_FALSE(stats.skipped_empty) << raw::table_class_name(stats.table_class);
  }
  // Whole rows are compared, so replacing a day or a table without limiting it to the seller would
  // show up here.
  EXPECT_EQ(rows_of_seller(1), seller_one);
  // Guards against a rebuild that leaves seller 1 alone merely because it writes nothing.
  for (const auto& [table, rows] : rows_of_seller(2)) EXPECT_FALSE(rows.empty()) << table;
  // One day now holds an order of each seller: product 5 for seller 1 and product 7 for seller 2.
  // Replacing a day's orders therefore removes only the rows of the seller being rebuilt.
  EXPECT_EQ(rows("SELECT date, nm_id, seller_id FROM orders WHERE date = '2024-05-01' ORDER BY seller_id"),
            (std::vector<std::string>{"2024-05-01|5|1", "2024-05-01|7|2"}));
}

}  // namespace
}  // namespace quillon::app::test
