/*
 * Builds the world the logistics tests run in and fills the tables their commands read. The
 * fixture joins the store's database to a command harness and moves the fake clock to the present,
 * so that every helper can date its rows back from the local today. Orders, charges and names go
 * in through the analytics store's own writers; plain SQL covers what those helpers do not take,
 * such as text classes, cancelled orders and single stock rows. The two data sets combine these
 * helpers into fixed cases, and their counters keep generated keys apart within one test.
 */
#include "tests/app/logistics/logistics_test_support.h"

#include <chrono>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "app/analytics/financial_report_row.h"
#include "app/analytics/store/financial_reports.h"
#include "app/analytics/store/order_writers.h"
#include "app/analytics/store/stock_tables.h"
#include "core/json/json.h"
#include "core/time/calendar_day.h"
#include "core/time/rfc3339.h"
#include "vault/vault_layout.h"

namespace quillon::logistics::test {
namespace {

constexpr std::chrono::seconds local_offset = std::chrono::hours(3);

// The harness is built from this state, so the commands and the test's own db() work on one
// database; it has to be attached before the harness takes the state.
std::shared_ptr<app::AppState> state_with(const std::shared_ptr<db::Database>& database) {
  auto state = app::testing::InvokeHarness::start_state();
  state->db = database;
  return state;
}

}  // namespace

LogisticsTest::LogisticsTest() : harness_(state_with(shared_db())) {
  const auto real_now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  // Moved by the difference, so the clock lands on the current second whatever moment it starts
  // from.
  clock().advance(real_now - clock().now().utc);
  clock().set_local_offset(local_offset);
}

std::string LogisticsTest::ok(std::string_view command, std::string_view payload) {
  const auto answer = invoke(command, payload);
  // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that returns
  // a value; the body is still handed to the caller after a failure.
  EXPECT_TRUE(answer.ok) << command << " " << payload << ": " << answer.body;
  return answer.body;
}

std::string LogisticsTest::refused(std::string_view command, std::string_view payload) {
  const auto answer = invoke(command, payload);
  EXPECT_FALSE(answer.ok) << command << " " << payload << ": " << answer.body;
  return answer.body;
}

std::vector<std::string> LogisticsTest::log_lines() const {
  std::vector<std::string> lines;
  for (const auto& event : events()) {
    if (event.name != "app_log") continue;
    // The payload is a JSON string; one that does not parse is kept raw, so that it still shows up
    // in a failed comparison.
    lines.push_back(json::read<std::string>(event.payload, json::Use::stored_data).value_or(event.payload));
  }
  return lines;
}

std::string LogisticsTest::local_day(int offset) {
  const time::Now now = clock().now();
  // The offset is applied before the day is taken: at 22:00 UTC the local day is already the next
  // one.
  return time::format_day(time::day_of(now.utc, now.local_offset) + std::chrono::days(offset));
}

std::string LogisticsTest::local_time_stamp() {
  const time::Now now = clock().now();
  return time::format_rfc3339_local(now.utc, now.local_offset);
}

void LogisticsTest::add_orders(const std::vector<Order>& orders) {
  std::vector<analytics::OrderGeoRow> rows;
  for (const Order& order : orders) {
    analytics::OrderGeoRow row;
    row.date = local_day(-order.days_ago);
    row.nm_id = order.nm_id;
    // The counter belongs to the fixture, so several calls in one test do not repeat a made-up
    // srid.
    row.srid = order.srid.empty() ? fmt::format("order-{}", ++next_srid_) : order.srid;
    row.warehouse = order.warehouse;
    row.country_name = order.country;
    row.oblast_okrug_name = order.destination;
    rows.push_back(row);
  }
  // A range no fixture reaches, so that nothing stored is deleted.
  const auto written = analytics::replace_orders_geo_range(db(), "1900-01-01", "1900-01-01", rows);
  // A fatal failure leaves only this helper; the calling test goes on.
  ASSERT_TRUE(written) << written.error().message;
}

void LogisticsTest::add_charges(const std::vector<Charge>& charges) {
  std::vector<analytics::FinancialReportRow> rows;
  for (const Charge& charge : charges) {
    analytics::FinancialReportRow row;
    // Numbered by position in the call: in data set O, "s1" gets 1000 and "s9" gets 1008.
    row.rrd_id = static_cast<std::int64_t>(rows.size()) + 1000;
    row.rr_dt = local_day(-charge.days_ago);
    row.srid = charge.srid;
    row.nm_id = charge.nm_id;
    row.supplier_oper_name = "Логистика";
    row.office_name = "Коледино";
    row.delivery_rub = charge.fee;
    rows.push_back(row);
  }
  const auto written = analytics::insert_financial_report_rows(db(), rows);
  ASSERT_TRUE(written) << written.error().message;
}

void LogisticsTest::add_product_names() {
  const std::vector<analytics::KnownSkuRow> rows{{101, "Шарф"}, {202, "Куртка"}};
  const auto written = analytics::upsert_known_sku(db(), rows);
  ASSERT_TRUE(written) << written.error().message;
}

void LogisticsTest::set_abc_class(std::int64_t nm_id, std::string_view abc_class) {
  // Classes are text, which the attribute writer (numbers only) cannot store.
  run(fmt::format("INSERT INTO product_attributes (nm_id, attribute_key, value, date) VALUES ({}, 'abc_class', '{}', "
                  "'2026-01-01')",
                  nm_id, abc_class));
}

void LogisticsTest::add_office_stock(std::int64_t nm_id, std::string_view office, std::int64_t units, int days_ago) {
  // The office number is 1 in each row, so the size is what keeps two calls for the same SKU,
  // office and day apart: the first gets size 41 with chrt_id 1, the next size 42 with chrt_id 2.
  ++next_size_;
  run(fmt::format("INSERT INTO stocks_sizes_offices (date, nm_id, product_name, size_name, chrt_id, office_id, "
                  "office_name, stock_count_office) VALUES ('{}', {}, 'Товар {}', '{}', {}, 1, '{}', {})",
                  local_day(-days_ago), nm_id, nm_id, 40 + next_size_, next_size_, office, units));
}

void LogisticsTest::add_data_set_l() {
  const std::string centre = "Центральный федеральный округ";
  const std::string volga = "Приволжский федеральный округ";
  // Day 91 is the oldest day inside the 92, counting today as day 0. The three orders of 303 are
  // the cases that cannot be classified: an unknown warehouse, one abroad and an empty
  // destination. With the loops below, 22 orders fall within the window: 9 of 101, 10 of 202 and 3
  // of 303.
  std::vector<Order> orders{
      {101, "Коледино", centre, 91},
      {101, "Коледино", volga, 0},
      {202, "Краснодар (Тихорецкая)", "Северо-Кавказский федеральный округ", 10},
      {202, "Краснодар (Тихорецкая)", "Северо-Кавказский федеральный округ", 11},
      {303, "Склад Марс", centre, 3},
      {303, "Астана", centre, 3},
      {303, "Коледино", "", 3},
  };
  for (int i = 0; i < 3; ++i) orders.push_back({101, "Казань", volga, i});
  for (int i = 0; i < 4; ++i) orders.push_back({101, "Подольск 3 СГТ", centre, 20 + i});
  for (int i = 0; i < 8; ++i) orders.push_back({202, "Коледино", "Южный федеральный округ", 30 + i});
  // Outside the 92 days, cancelled or abroad: never read.
  orders.push_back({101, "Коледино", volga, 92});
  // The empty srid only fills its place before the country and is replaced by a made-up one.
  orders.push_back({202, "Коледино", centre, 5, "", "Казахстан"});
  add_orders(orders);
  // Order has no field for cancellation, so this row is written directly.
  run(fmt::format("INSERT INTO orders_geo (date, nm_id, srid, is_cancel, warehouse, country_name, oblast_okrug_name) "
                  "VALUES ('{}', 101, 'cancelled', 1, 'Коледино', 'Россия', 'Приволжский федеральный округ')",
                  local_day()));
  add_product_names();
  set_abc_class(202, "A");
}

void LogisticsTest::add_data_set_o(int orders_days_ago) {
  const std::string centre = "Центральный федеральный округ";
  const std::string siberia = "Сибирский федеральный округ";
  std::vector<Order> orders;
  for (int i = 1; i <= 5; ++i) orders.push_back({101, "Коледино", centre, orders_days_ago, fmt::format("s{}", i)});
  orders.push_back({202, "Коледино", siberia, orders_days_ago, "s6"});
  orders.push_back({202, "Коледино", siberia, orders_days_ago, "s7"});
  // "s9" has an order but a negative fee, while "s8" below has a charge and no order.
  orders.push_back({101, "Коледино", centre, orders_days_ago, "s9"});
  add_orders(orders);
  // The dates differ from the default of yesterday in two lines: "s5" is charged 30 days back and
  // "s7" today.
  add_charges({{"s1", 101, 50}, {"s2", 101, 60}, {"s3", 101, 55}, {"s4", 101, 45}, {"s5", 101, 40, 30},
               {"s6", 202, 120}, {"s7", 202, 130, 0}, {"s8", 101, 70}, {"s9", 101, -5}});
}

std::filesystem::path profile_file() { return vault::profile_file_path(); }

void MarketplaceTest::answer_analytics(std::string_view path, std::string_view answers) {
  // The answers go into the script as they are, so the caller passes JSON objects without the
  // surrounding brackets. They are used in order: with two SKUs asked, the first answers the first
  // SKU.
  const auto scripted = fake_->script_json(
      fmt::format(R"({{"method":"POST","role":"analytics","path":"{}","answers":[{}]}})", path, answers));
  ASSERT_TRUE(scripted) << scripted.error();
}

}  // namespace quillon::logistics::test
