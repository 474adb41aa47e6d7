// The dashboard load through the command table: the period's rows, the product list, the table's
// date range, and its two log lines.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/analytics/analytics_store_support.h"
#include "tests/app/support/invoke_harness.h"

namespace quillon::analytics {
namespace {

using app::testing::InvokeHarness;
using app::testing::RecordedEvent;

class DashboardLoadTest : public test::AnalyticsStoreTest {
 protected:
  DashboardLoadTest() { harness.state().db = shared_db(); }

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
    for (std::size_t at = body.find("\"date\":\""); at != std::string::npos; at = body.find("\"date\":\"", at + 1)) {
      const auto product = body.find("\"product_id\":", at);
      const auto metric = body.find("\"metric\":\"", at);
      keys += body.substr(at + 8, 10) + "/" + body.substr(product + 13, body.find(',', product) - product - 13) + " " +
              body.substr(metric + 10, body.find('"', metric + 10) - metric - 10) + ";";
    }
    return keys;
  }

  InvokeHarness harness;
};

TEST_F(DashboardLoadTest, AnEmptyTableStillListsTheKnownProducts) {
  run("INSERT INTO known_skus (nm_id, product_name) VALUES (5, 'A')");
  const auto answer = harness.invoke("load_dashboard_data", R"({"dateFrom":null,"dateTo":null,"skuId":null})");
  ASSERT_TRUE(answer.ok) << answer.body;
  EXPECT_EQ(answer.body,
            R"({"normalized_metrics":[],"unique_skus":[{"nm_id":5,"name":"A"}],"date_range":{"min":"","max":""}})");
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
    EXPECT_TRUE(answer.body.ends_with(
        R"("unique_skus":[{"nm_id":7,"name":"Куртка"},{"nm_id":8,"name":"Шапка"}],"date_range":{"min":"2024-05-01","max":"2024-05-05"}})"))
        << c.arguments;
  }
}

TEST_F(DashboardLoadTest, ARowIsWrittenWithItsSevenMembersAndNaNAsNull) {
  add_metrics();
  run("UPDATE normalized_metrics SET value = 1e999 WHERE product_id = 8");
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
  EXPECT_EQ(harness.events().size(), 1u);
}

TEST_F(DashboardLoadTest, AWrongArgumentTypeIsRefusedBeforeTheBody) {
  const auto answer = harness.invoke("load_dashboard_data", R"({"skuId":"7"})");
  EXPECT_FALSE(answer.ok);
  EXPECT_TRUE(answer.body.starts_with("invalid args `skuId` for command `load_dashboard_data`: ")) << answer.body;
  EXPECT_TRUE(harness.events().empty());
}

}  // namespace
}  // namespace quillon::analytics
