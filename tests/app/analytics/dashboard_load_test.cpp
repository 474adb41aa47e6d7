// The dashboard load through the command table: the period's rows, the product list, the table's
// date range, and its two log lines; past its bound a sentence instead of the rows, which it does not
// build; its rows read in pages as one listing; a stop of the application ends it.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/analytics/dashboard_load.h"
#include "tests/app/analytics/analytics_store_support.h"
#include "tests/app/support/invoke_harness.h"

namespace quillon::analytics {
namespace {

using app::testing::InvokeHarness;
using app::testing::RecordedEvent;

// The fixture's store and the harness work on one database, so rows a test inserts with run() are
// the ones the invoked command reads.
class DashboardLoadTest : public test::AnalyticsStoreTest {
 protected:
  // The handover has to come before the first invoke, since the command takes its database from
  // the harness's state.
  DashboardLoadTest() { harness.state().db = shared_db(); }

  // Two products and one row of product 0 over three dates. On 2024-05-01 product 7 is inserted
  // before product 0, so the 0-then-7 order the tests expect cannot come from the order of
  // insertion.
  void add_metrics() {
    run("INSERT INTO normalized_metrics (date, product_id, product_name, metric, value, unit, source) VALUES "
        "('2024-05-01', 7, 'Куртка', 'выкупы_руб', 1200, 'руб', 'fin_report'),"
        "('2024-05-01', 0, '', 'хранение_руб', 50, 'руб', 'fin_report'),"
        "('2024-05-03', 7, 'Куртка', 'выкупы_шт', 2, 'шт', 'fin_report'),"
        "('2024-05-05', 8, 'Шапка', 'выкупы_руб', 300, 'руб', 'fin_report')");
  }
  // The dates and products of the answer's rows, as "date/product metric".
  static std::string metric_keys(const std::string& body) {
    std::string keys;
    // The searched text includes the opening quote of the value, so the answer's "date_range"
    // member does not count as one more row. Searching on from at + 1 ends the loop at the last
    // row.
    for (std::size_t at = body.find("\"date\":\""); at != std::string::npos; at = body.find("\"date\":\"", at + 1)) {
      const auto product = body.find("\"product_id\":", at);
      const auto metric = body.find("\"metric\":\"", at);
      // The offsets are the lengths of the searched texts: 8 for the date, 13 for the product, 10
      // for the metric. One row becomes, for example, "2024-05-01/7 выкупы_руб;". This relies on
      // product_id and metric following date within a row.
      keys += body.substr(at + 8, 10) + "/" + body.substr(product + 13, body.find(',', product) - product - 13) + " " +
              body.substr(metric + 10, body.find('"', metric + 10) - metric - 10) + ";";
    }
    return keys;
  }

  InvokeHarness harness;
};

TEST_F(DashboardLoadTest, AnEmptyTableStillListsTheKnownProducts) {
  run("INSERT INTO known_skus (nm_id, product_name) VALUES (5, 'A')");
  // Explicit nulls are accepted and filter nothing.
  const auto answer = harness.invoke("load_dashboard_data", R"({"dateFrom":null,"dateTo":null,"skuId":null})");
  ASSERT_TRUE(answer.ok) << answer.body;
  EXPECT_EQ(answer.body,
            R"({"normalized_metrics":[],"unique_skus":[{"nm_id":5,"name":"A"}],"date_range":{"min":"","max":""}})");
  // The payloads are JSON strings, hence the escaped quotes around the text. The opening line
  // comes first and the counts follow once the reads are done.
  EXPECT_EQ(harness.events(),
            (std::vector<app::testing::RecordedEvent>{
                {"app_log", "\"ℹ️  Загрузка данных дашборда из SQLite...\""},
                {"app_log", "\"✅ Загружено 0 метрик, 1 SKU\""}}));
}

TEST_F(DashboardLoadTest, RowsOfThePeriodAndProductWithTheWholeTablesRange) {
  add_metrics();
  struct Case {
    const char* arguments;
    const char* keys;
  };
  // A skuId of 0 is a real filter and gives the product 0 row alone, while an empty dateFrom
  // leaves the period open. A start after the end is not an error but an empty listing.
  const Case cases[] = {
      {"{}", "2024-05-01/0 хранение_руб;2024-05-01/7 выкупы_руб;2024-05-03/7 выкупы_шт;2024-05-05/8 выкупы_руб;"},
      {R"({"skuId":0})", "2024-05-01/0 хранение_руб;"},
      {R"({"skuId":7,"dateTo":"2024-05-02"})", "2024-05-01/7 выкупы_руб;"},
      {R"({"dateFrom":"2024-05-03"})", "2024-05-03/7 выкупы_шт;2024-05-05/8 выкупы_руб;"},
      {R"({"dateFrom":"2024-05-04","dateTo":"2024-05-02"})", ""},
      {R"({"dateFrom":"2025-01-01","dateTo":"2025-01-31"})", ""},
      {R"({"dateFrom":""})", "2024-05-01/0 хранение_руб;2024-05-01/7 выкупы_руб;2024-05-03/7 выкупы_шт;2024-05-05/8 выкупы_руб;"},
  };
  for (const Case& c : cases) {
    const auto answer = harness.invoke("load_dashboard_data", c.arguments);
    ASSERT_TRUE(answer.ok) << answer.body;
    EXPECT_EQ(metric_keys(answer.body), c.keys) << c.arguments;
    // The ending is the same for every case because the product list and the date range ignore the
    // filters. Product 0 has a row but is not listed among the products.
    EXPECT_TRUE(answer.body.ends_with(
        R"("unique_skus":[{"nm_id":7,"name":"Куртка"},{"nm_id":8,"name":"Шапка"}],"date_range":{"min":"2024-05-01","max":"2024-05-05"}})"))
        << c.arguments;
  }
}

TEST_F(DashboardLoadTest, ARowIsWrittenWithItsSevenMembersAndNaNAsNull) {
  add_metrics();
  // SQLite reads 1e999 as infinity, which JSON has no number for, so the value is expected as
  // null.
  run("UPDATE normalized_metrics SET value = 1e999 WHERE product_id = 8");
  // Product and date together narrow the answer to one row, which lets the expected text include
  // the closing bracket of the list.
  const auto answer = harness.invoke("load_dashboard_data", R"({"skuId":7,"dateTo":"2024-05-01"})");
  ASSERT_TRUE(answer.ok) << answer.body;
  EXPECT_TRUE(answer.body.starts_with(
      R"({"normalized_metrics":[{"date":"2024-05-01","product_id":7,"product_name":"Куртка","metric":"выкупы_руб","value":1200.0,"unit":"руб","source":"fin_report"}],)"))
      << answer.body;
  const auto infinite = harness.invoke("load_dashboard_data", R"({"skuId":8})");
  EXPECT_NE(infinite.body.find(R"("value":null)"), std::string::npos) << infinite.body;
}

TEST_F(DashboardLoadTest, AFailedReadAnswersItsTextWithoutASuccessLine) {
  run("DROP TABLE known_skus");
  const auto answer = harness.invoke("load_dashboard_data", "{}");
  EXPECT_FALSE(answer.ok);
  EXPECT_TRUE(answer.body.starts_with("Ошибка чтения SKU: ")) << answer.body;
  // The one event is the opening line, logged before the reads.
  EXPECT_EQ(harness.events().size(), 1u);
}

// The process's resident size in MiB (0 where /proc is not there).
double resident_mib() {
  // On Linux the VmRSS line gives kB, so dividing by 1024 yields MiB; stod skips the padding and
  // stops at the unit. Where the file cannot be opened the result is 0, and the memory
  // expectations then measure nothing.
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmRSS:")) return std::stod(line.substr(6)) / 1024;
  }
  return 0;
}

TEST_F(DashboardLoadTest, APeriodPastTheBoundAnswersItsSentenceWithoutBuildingTheRows) {
  // One row past the bound: 1,000 products a day, the last day holding the one row more.
  run(fmt::format("WITH RECURSIVE r(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM r WHERE i < {}) "
                  "INSERT INTO normalized_metrics (date, product_id, product_name, metric, value, unit, source) "
                  "SELECT date('2024-01-01', '+' || (i / 1000) || ' days'), 1 + i % 1000, 'Товар', 'выкупы_руб', i, "
                  "'руб', 'fin_report' FROM r",
                  dashboard_rows_bound));
  const std::string last_day = rows("SELECT max(date) FROM normalized_metrics").at(0);
  // Measured after the insert, so that the growth is that of the command and not of filling the
  // table.
  const double resident_before = resident_mib();
  const auto answer = harness.invoke("load_dashboard_data", "{}");
  const double resident_after = resident_mib();
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.body, "За выбранный период больше 250 000 строк метрик — выберите период короче.");
  EXPECT_LT(resident_after, 200);
  EXPECT_LT(resident_after - resident_before, 20);
  EXPECT_EQ(harness.events().size(), 1u);

  // A period of fewer rows is answered as ever.
  const auto within = harness.invoke("load_dashboard_data", R"({"dateFrom":")" + last_day + R"(","skuId":1})");
  ASSERT_TRUE(within.ok) << within.body.substr(0, 200);
  EXPECT_TRUE(within.body.starts_with(R"({"normalized_metrics":[{"date":")" + last_day + R"(","product_id":1,)"))
      << within.body.substr(0, 200);
}

TEST_F(DashboardLoadTest, RowsReadInPagesAreTheListingOfThePeriod) {
  add_metrics();
  // Together with add_metrics this makes six rows, four of them on 2024-05-01 and two of those for
  // product 7. Small pages therefore break inside a date and also inside one product of a date.
  run("INSERT INTO normalized_metrics (date, product_id, product_name, metric, value, unit, source) VALUES "
      "('2024-05-01', 7, 'Куртка', 'выкупы_шт', 3, 'шт', 'fin_report'), "
      "('2024-05-01', 8, 'Шапка', 'выкупы_руб', 10, 'руб', 'fin_report')");
  struct Case {
    const char* from;
    const char* to;
    std::optional<std::int64_t> sku;
  };
  const Case cases[] = {{"2024-05-01", "2024-05-05", std::nullopt},
                        {"2024-05-01", "2024-05-01", std::nullopt},
                        {"2024-05-01", "2024-05-05", 7},
                        {"2024-05-02", "2024-05-04", 8}};
  const time::CancelFlag running;
  for (const Case& c : cases) {
    const auto listed = test::ok(list_normalized_metrics(db(), c.from, c.to, c.sku));
    // Page 1 puts a break after each row, 2 and 3 break at varying places, and 100 takes the
    // period at once. Each must equal the unpaged listing, with no row lost or repeated at a
    // break.
    for (const std::size_t page : {1, 2, 3, 100}) {
      SCOPED_TRACE(fmt::format("{} {} {} page {}", c.from, c.to, c.sku.value_or(-1), page));
      // The whole period has exactly six rows, so a bound of 6 also shows that reaching the bound
      // is still allowed.
      const auto paged = load_dashboard_rows(db(), c.from, c.to, c.sku, {.bound = 6, .page = page}, running);
      ASSERT_TRUE(paged) << paged.error();
      EXPECT_EQ(*paged, listed);
    }
  }
  // The same six rows against a bound of 5 give the error instead of the first five rows.
  const auto past = load_dashboard_rows(db(), "2024-05-01", "2024-05-05", std::nullopt, {.bound = 5, .page = 2}, running);
  EXPECT_EQ(past, std::unexpected(too_many_rows_text(5)));
}

TEST_F(DashboardLoadTest, AStopOfTheApplicationEndsTheLoad) {
  add_metrics();
  // The flag is set before the command starts, so the load meets it while running: the opening
  // line is logged, the success line is not.
  harness.state().app_stop->set();
  const auto answer = harness.invoke("load_dashboard_data", "{}");
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.body, stopped_text);
  EXPECT_EQ(harness.events().size(), 1u);
}

TEST_F(DashboardLoadTest, AWrongArgumentTypeIsRefusedBeforeTheBody) {
  const auto answer = harness.invoke("load_dashboard_data", R"({"skuId":"7"})");
  EXPECT_FALSE(answer.ok);
  EXPECT_TRUE(answer.body.starts_with("invalid args `skuId` for command `load_dashboard_data`: ")) << answer.body;
  // No opening line either: the text "7" in place of a number is refused while the arguments are
  // read.
  EXPECT_TRUE(harness.events().empty());
}

}  // namespace
}  // namespace quillon::analytics
