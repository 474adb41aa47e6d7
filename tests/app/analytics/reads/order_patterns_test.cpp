// The order pattern analysis: complete slot lists, the hour of a sale line's order time, the
// weekday and day of an order's date, and the product filter.

#include "app/analytics/reads/order_patterns.h"

#include <fmt/format.h>

#include "core/json/json.h"
#include "core/json/record.h"
#include "core/sqlite/record_row.h"
#include "tests/app/analytics/analytics_store_support.h"

namespace quillon::analytics {
namespace {

using test::ok;

// Two tables feed one analysis: sale lines fill the hours, while orders fill the weekdays and the
// days of the month. A test has to write to the table behind the slots it checks.
class OrderPatternsTest : public test::AnalyticsStoreTest {
 protected:
  void order(std::string_view date, double price, std::int64_t nm_id = 5, bool cancelled = false) {
    run(fmt::format("INSERT INTO orders (date, nm_id, total_price, is_cancel) VALUES ('{}', {}, {}, {})", date, nm_id,
                    price, cancelled ? 1 : 0));
  }
  // The counter is raised before use, so each line gets a fresh rrd_id from 1 up. The defaults
  // give a line that counts: a sale in a report of type 1.
  void sale_line(std::string_view order_dt, double price, std::string_view doc_type = "Продажа",
                 int report_type = 1, std::int64_t nm_id = 5) {
    run(fmt::format("INSERT INTO financial_reports (rrd_id, nm_id, doc_type_name, order_dt, "
                    "retail_price_withdisc_rub, report_type) VALUES ({}, {}, '{}', '{}', {}, {})",
                    ++lines_, nm_id, doc_type, order_dt, price, report_type));
  }
  // The period is fixed to May 2024, whose 31 days let every day slot be reached. Without a sku
  // all products count.
  OrdersDtStats stats(std::optional<std::int64_t> sku = std::nullopt) {
    return ok(get_orders_dt_stats_query(db(), "2024-05-01", "2024-05-31", sku));
  }

 private:
  // GoogleTest builds a new fixture for each test, so the numbering starts over every time.
  int lines_ = 0;
};

// Hours start at 0 and match their index, but weekdays and days start at 1, so index 6 holds
// weekday 7 and index 30 holds day 31.
TEST_F(OrderPatternsTest, AnEmptyPeriodGivesEveryZeroSlot) {
  const OrdersDtStats empty = stats();
  ASSERT_EQ(empty.by_hour.size(), 24u);
  ASSERT_EQ(empty.by_weekday.size(), 7u);
  ASSERT_EQ(empty.by_day_of_month.size(), 31u);
  EXPECT_EQ(empty.by_hour[23].hour, 23u);
  EXPECT_EQ(empty.by_weekday[6].weekday, 7u);
  EXPECT_EQ(empty.by_day_of_month[30].day, 31u);
  // A failed write turns into an empty text, which the checks below then report as a mismatch.
  const std::string text = json::write(empty).value_or("");
  EXPECT_TRUE(text.starts_with(R"({"by_hour":[{"hour":0,"orders_count":0,"revenue":0.0},{"hour":1,)")) << text;
  EXPECT_NE(text.find(R"(],"by_weekday":[{"weekday":1,"orders_count":0,"revenue":0.0},)"), std::string::npos);
  EXPECT_NE(text.find(R"(],"by_day_of_month":[{"day":1,"orders_count":0,"revenue":0.0},)"), std::string::npos);
  EXPECT_TRUE(text.ends_with(R"({"day":31,"orders_count":0,"revenue":0.0}]})")) << text;
}

// Weeks start on Monday: the Sunday order lands at index 6 as weekday 7, and the two Monday orders
// at index 0 with 40 + 2 = 42. The cancelled Tuesday order leaves its slots at zero.
TEST_F(OrderPatternsTest, OrdersGoToTheirWeekdayAndDay) {
  order("2024-05-05", 100);  // a Sunday
  order("2024-05-06", 40);   // a Monday
  order("2024-05-06", 2);
  order("2024-05-07", 1000, 5, true);
  order("2024-06-01", 1000);
  const OrdersDtStats result = stats();
  EXPECT_EQ(result.by_weekday[6], (OrdersByWeekdayRow{{1, 100}, 7}));
  EXPECT_EQ(result.by_weekday[0], (OrdersByWeekdayRow{{2, 42}, 1}));
  EXPECT_EQ(result.by_weekday[1].orders_count, 0);
  EXPECT_EQ(result.by_day_of_month[4], (OrdersByDayRow{{1, 100}, 5}));
  EXPECT_EQ(result.by_day_of_month[5], (OrdersByDayRow{{2, 42}, 6}));
  EXPECT_EQ(result.by_day_of_month[6].orders_count, 0);
  // The order of 2024-06-01 would show up here, under day 1, if the end of the period were not
  // kept.
  EXPECT_EQ(result.by_day_of_month[0].orders_count, 0);
}

// A space and a T both separate date from time, so hour 14 gets 300 + 20 = 320. A date alone goes
// to no hour, which is why hour 0 holds 7 and not 1007. The return and the type 2 report leave
// hour 15 empty, while a document type that merely begins with the word for a sale still counts.
TEST_F(OrderPatternsTest, SaleLinesCountInTheHourOfTheirOrderTime) {
  sale_line("2024-05-05 14:30:00", 300);
  sale_line("2024-05-05T14:10:00", 20);
  sale_line("2024-05-05", 1000);          // no hour
  sale_line("2024-05-05Txx:30", 7);       // the hour reads as 0
  sale_line("2024-05-05 15:00:00", 1000, "Возврат");
  sale_line("2024-05-05 15:00:00", 1000, "Продажа", 2);
  sale_line("2024-05-05 16:00:00", 8, "Продажа корректировка");
  sale_line("2024-06-01 16:00:00", 1000);
  order("2024-05-05", 100);
  const OrdersDtStats result = stats();
  EXPECT_EQ(result.by_hour[14], (OrdersByHourRow{{2, 320}, 14}));
  EXPECT_EQ(result.by_hour[0], (OrdersByHourRow{{1, 7}, 0}));
  EXPECT_EQ(result.by_hour[15].orders_count, 0);
  EXPECT_EQ(result.by_hour[16], (OrdersByHourRow{{1, 8}, 16}));
  // The one order is counted here; the sale lines of the same Sunday add nothing to the weekdays.
  EXPECT_EQ(result.by_weekday[6].orders_count, 1);
}

// The filter has to reach both tables: the sale lines behind the hour and the orders behind the
// weekday and day. The last check, without a filter, shows that the other product's order was
// really there.
TEST_F(OrderPatternsTest, AProductCountsOnlyItsOwnLinesAndOrders) {
  sale_line("2024-05-05 14:30:00", 300, "Продажа", 1, 5);
  sale_line("2024-05-05 14:30:00", 1000, "Продажа", 1, 6);
  order("2024-05-05", 100, 5);
  order("2024-05-05", 1000, 6);
  const OrdersDtStats result = stats(5);
  EXPECT_EQ(result.by_hour[14], (OrdersByHourRow{{1, 300}, 14}));
  EXPECT_EQ(result.by_weekday[6], (OrdersByWeekdayRow{{1, 100}, 7}));
  EXPECT_EQ(result.by_day_of_month[4], (OrdersByDayRow{{1, 100}, 5}));
  EXPECT_EQ(stats().by_weekday[6].orders_count, 2);
}

// The weekday and day patterns as they were read before the orders were grouped by date: each
// pattern a statement of its own, grouped by its slot.
constexpr std::string_view slot_oracle_sql =
    "SELECT CAST(strftime('{}', date) AS INTEGER), COUNT(*), COALESCE(SUM(total_price), 0.0) "
    "FROM orders WHERE date >= ?1 AND date <= ?2 AND is_cancel = 0{} GROUP BY 1";

// The member order matters: the loops below unpack a slot by position as key, count and revenue,
// and the statement names no column aliases, so the table keeps the order of its SELECT list too.
struct OracleSlot {
  std::int64_t key = 0;
  std::int64_t orders_count = 0;
  double revenue = 0;

  static const json::RecordTable& json_table() {
    using namespace json::fields;
    static const json::RecordTable table{"OracleSlot", {
        field<&OracleSlot::key>("key"),
        field<&OracleSlot::orders_count>("orders_count"),
        field<&OracleSlot::revenue>("revenue"),
    }};
    return table;
  }
};

TEST_F(OrderPatternsTest, TheWeekdaysAndDaysAreThoseOfTheOrdersGroupedBySlot) {
  // 40 days around the period, three products, some orders cancelled, some dates with a time.
  for (int index = 0; index < 400; ++index) {
    const int day = index % 40;
    // Day numbers 0 to 30 become 1 to 31 May and 31 to 39 become 1 to 9 June, so index 35 gives
    // 2024-06-05, which is outside the period.
    const std::string date = day < 31 ? fmt::format("2024-05-{:02}", day + 1) : fmt::format("2024-06-{:02}", day - 30);
    // Dates are compared as text in the oracle, so index 70, at 2024-05-31 10:15:00, sorts after
    // the bound 2024-05-31 and is left out. The analysis has to treat it the same way for the
    // counts to agree.
    order(index % 7 == 0 ? date + " 10:15:00" : date, 10.01 * (index % 13) + 0.37 * index, 5 + index % 3, index % 11 == 0);
  }
  for (const std::optional<std::int64_t> sku : {std::optional<std::int64_t>{}, std::optional<std::int64_t>{6}}) {
    const OrdersDtStats result = stats(sku);
    const auto oracle = [&](std::string_view format) {
      const sqlite::Param params[] = {"2024-05-01", "2024-05-31", sku};
      const std::string sql = fmt::format(fmt::runtime(slot_oracle_sql), format, sku ? " AND nm_id = ?3" : "");
      return ok(db().with_connection([&](sqlite::Connection& connection) {
        // The statement mentions ?3 just when there is a product filter, so the span is cut to two
        // parameters without one.
        return connection.query_rows(sql, std::span<const sqlite::Param>(params, sku ? 3 : 2),
                                     sqlite::read_record<OracleSlot>);
      }));
    };
    std::size_t weekdays = 0;
    for (const auto& [weekday, count, revenue] : oracle("%w")) {
      // SQLite's %w gives Sunday as 0 and Monday as 1, so 0 maps to the last slot and the others
      // move down by one.
      const OrdersByWeekdayRow& slot = result.by_weekday[weekday == 0 ? 6 : weekday - 1];
      EXPECT_EQ(slot.orders_count, count) << weekday;
      // The two sides may add the same prices in a different order, so the sums can differ in
      // their last bits.
      EXPECT_NEAR(slot.revenue, revenue, 1e-6) << weekday;
      ++weekdays;
    }
    std::size_t days = 0;
    for (const auto& [day, count, revenue] : oracle("%d")) {
      const OrdersByDayRow& slot = result.by_day_of_month[day - 1];
      EXPECT_EQ(slot.orders_count, count) << day;
      EXPECT_NEAR(slot.revenue, revenue, 1e-6) << day;
      ++days;
    }
    // GROUP BY returns no row for an empty slot, and the loops check just the rows they get. These
    // counts make sure that all the slots were compared.
    EXPECT_EQ(weekdays, 7u);
    EXPECT_EQ(days, 31u);
  }
}

TEST_F(OrderPatternsTest, AnUnreadableDateFailsTheAnalysis) {
  // As text this date still lies between the bounds of the period, so the query picks it up and
  // must fail on it instead of dropping the order unnoticed.
  order("2024-05-1x", 100);
  const auto result = get_orders_dt_stats_query(db(), "2024-05-01", "2024-05-31", std::nullopt);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().kind, sqlite::ErrorKind::invalid_column_type);
}

}  // namespace
}  // namespace quillon::analytics
