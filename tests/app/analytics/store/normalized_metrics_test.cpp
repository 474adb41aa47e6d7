// The normalised metric table: its upsert, the period listing, the SKU list, the date range and
// the JSON of the dashboard load and the balance.

#include "app/analytics/store/normalized_metrics.h"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/analytics/analytics_store_support.h"

namespace quillon::analytics::test {
namespace {

using Rows = std::vector<NormalizedMetricRow>;

// The values follow the field order of NormalizedMetricRow, since the return is a plain brace
// list. Unit and source have defaults, so a test spells them out just where it checks them.
NormalizedMetricRow metric(std::string date, std::int64_t product, std::string name, std::string key, double value,
                           std::string unit = "руб", std::string source = "api") {
  return {std::move(date), product, std::move(name), std::move(key), value, std::move(unit), std::move(source)};
}

TEST_F(AnalyticsStoreTest, RepeatedKeyReplacesNameValueUnitAndSourceAndKeepsIdAndSeller) {
  ok(insert_normalized_metric(db(), Rows{metric("2024-03-01", 7, "A", "выкупы_руб", 100.0)}));
  // The id is kept from the first write because a delete followed by an insert could leave the
  // same visible columns under a new id.
  const auto first_id = integer("SELECT id FROM normalized_metrics");
  // The seller is changed by hand between the two writes. If the second write touched seller_id or
  // recreated the row, the 2 would be lost.
  run("UPDATE normalized_metrics SET seller_id = 2");
  // Date, product and metric repeat the stored row, so this has to land on it: one row remains,
  // with B, 150.5, ₽ and fin_report in place of A, 100.0, руб and api.
  ok(insert_normalized_metric(db(), Rows{metric("2024-03-01", 7, "B", "выкупы_руб", 150.5, "₽", "fin_report")}));

  EXPECT_EQ(rows("SELECT id, seller_id, date, product_id, product_name, metric, value, unit, source "
                 "FROM normalized_metrics"),
            std::vector<std::string>{
                fmt::format("{}|2|2024-03-01|7|B|выкупы_руб|150.5|₽|fin_report", first_id)});
}

TEST_F(AnalyticsStoreTest, MetricBatchStopsAtANanValueKeepingTheRowsBefore) {
  // An empty batch succeeds and writes nothing.
  ok(insert_normalized_metric(db(), Rows{}));
  EXPECT_EQ(integer("SELECT count(*) FROM normalized_metrics"), 0);

  // SQLite turns a bound NaN into NULL, and the value column refuses NULL. That makes the middle
  // row the one that fails, with a good row on either side of it.
  const Rows batch = {metric("2024-03-01", 1, "", "a_руб", 1.0),
                      metric("2024-03-01", 2, "", "a_руб", std::numeric_limits<double>::quiet_NaN()),
                      metric("2024-03-01", 3, "", "a_руб", 3.0)};
  const auto written = insert_normalized_metric(db(), batch);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().message, "NOT NULL constraint failed: normalized_metrics.value");
  // Product 1 stays and product 3 was not written: the batch ends at the first error and does not
  // undo what went in before it. A caller who needs all or nothing has to bring a transaction.
  EXPECT_EQ(rows("SELECT product_id FROM normalized_metrics"), std::vector<std::string>{"1"});
}

// Stores 3 days, 3 products and 2 metrics, 18 rows in all, for each test that uses it. Products go
// in as 7, 0, 5 and metrics in reverse, so a read that merely followed insertion order would fail
// the ordering test.
class MetricListing : public AnalyticsStoreTest {
 protected:
  MetricListing() {
    Rows stored;
    for (const char* day : {"2024-03-01", "2024-03-02", "2024-03-03"}) {
      for (std::int64_t product : {7, 0, 5}) {
        for (const char* key : {"заказы_шт", "выкупы_руб"}) stored.push_back(metric(day, product, "", key, 1.0));
      }
    }
    ok(insert_normalized_metric(db(), stored));
  }

  // Shortens each row to day/product/metric: substr(8) drops "2024-03-", so the row of 2024-03-01,
  // product 7 reads "01/7/выкупы_руб". The order of the read is kept, which is what the callers
  // compare.
  std::vector<std::string> listed(std::string_view from, std::string_view to, std::optional<std::int64_t> product) {
    std::vector<std::string> keys;
    for (const auto& row : ok(list_normalized_metrics(db(), from, to, product))) {
      keys.push_back(fmt::format("{}/{}/{}", row.date.substr(8), row.product_id, row.metric));
    }
    return keys;
  }
};

TEST_F(MetricListing, PeriodRowsComeByDateProductAndMetric) {
  // Both ends of the period are included: 2 days by 3 products by 2 metrics gives 12 rows. Within
  // a product "выкупы_руб" precedes "заказы_шт", as в sorts before з.
  EXPECT_EQ(listed("2024-03-01", "2024-03-02", std::nullopt),
            (std::vector<std::string>{"01/0/выкупы_руб", "01/0/заказы_шт", "01/5/выкупы_руб", "01/5/заказы_шт",
                                      "01/7/выкупы_руб", "01/7/заказы_шт", "02/0/выкупы_руб", "02/0/заказы_шт",
                                      "02/5/выкупы_руб", "02/5/заказы_шт", "02/7/выкупы_руб", "02/7/заказы_шт"}));
  // Product 0 is a filter like any other id. Leaving the filter out takes nullopt, so a check of
  // the kind "product is not zero" would return six rows here instead of two.
  EXPECT_EQ(listed("2024-03-03", "2024-03-03", 0), (std::vector<std::string>{"03/0/выкупы_руб", "03/0/заказы_шт"}));
  EXPECT_EQ(listed("2024-03-03", "2024-03-03", 5), (std::vector<std::string>{"03/5/выкупы_руб", "03/5/заказы_шт"}));
  // A period whose start lies after its end is an empty list, not an error.
  EXPECT_EQ(listed("2024-03-03", "2024-03-01", std::nullopt), std::vector<std::string>{});
}

TEST_F(MetricListing, ValuesReadAsNumbersOrFailTheWholeRead) {
  // The update writes an integer literal, and the field must still read as the double 3.0.
  run("UPDATE normalized_metrics SET value = 3 WHERE product_id = 7 AND date = '2024-03-01'");
  const auto integers = ok(list_normalized_metrics(db(), "2024-03-01", "2024-03-01", 7));
  ASSERT_EQ(integers.size(), 2u);
  EXPECT_EQ(integers[0].value, 3.0);

  // Text that is no number stays text in SQLite whatever the column's type, so two of the 18 rows
  // now hold a value that cannot be read as a double.
  run("UPDATE normalized_metrics SET value = 'x' WHERE product_id = 5 AND date = '2024-03-02'");
  // The unreadable rows lie in the middle of the period, yet the result is an error and not the
  // rows read up to that point.
  const auto text = list_normalized_metrics(db(), "2024-03-01", "2024-03-03", std::nullopt);
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error().kind, sqlite::ErrorKind::invalid_column_type);
}

TEST_F(AnalyticsStoreTest, DashboardSkusAreNamedByKnownSkusThenMetricRows) {
  // Setup is SQL run on emptied tables, and expected is the full list in order.
  struct Case {
    const char* name;
    const char* setup;
    std::vector<DashboardSku> expected;
  };
  // The greatest name wins, not the latest: 'Beta' beats the empty name of the last day. A
  // known_skus row overrides the metric rows even when its name is empty, and product 0 is left
  // out whichever table it comes from. Names sort by bytes: empty, then 'Z' (0x5A), then 'a'
  // (0x61), then Cyrillic, whose UTF-8 bytes start at 0xD0. Ids 3 and 5 share 'Zeta', so the id
  // decides between them.
  const Case cases[] = {
      {"greatest metric name", "INSERT INTO normalized_metrics (date, product_id, product_name, metric) VALUES "
                               "('2024-03-01', 9, 'Alpha', 'a'), ('2024-03-02', 9, 'Beta', 'a'), "
                               "('2024-03-03', 9, '', 'a')",
       {{9, "Beta"}}},
      {"known name even empty", "INSERT INTO normalized_metrics (date, product_id, product_name, metric) VALUES "
                                "('2024-03-01', 9, 'Alpha', 'a'); INSERT INTO known_skus (nm_id) VALUES (9)",
       {{9, ""}}},
      {"known without metrics", "INSERT INTO known_skus (nm_id, product_name) VALUES (12, 'K')", {{12, "K"}}},
      {"account never listed", "INSERT INTO normalized_metrics (date, product_id, product_name, metric) VALUES "
                               "('2024-03-01', 0, 'Кабинет', 'a'); INSERT INTO known_skus (nm_id) VALUES (0)",
       {}},
      {"byte order of names, then id",
       "INSERT INTO known_skus (nm_id, product_name) VALUES (1, 'Яблоко'), (2, 'alpha'), (3, 'Zeta'), (4, ''), "
       "(5, 'Zeta')",
       {{4, ""}, {3, "Zeta"}, {5, "Zeta"}, {2, "alpha"}, {1, "Яблоко"}}},
  };
  for (const Case& c : cases) {
    // The cases share one database, so rows left from the case before would add SKUs to the next
    // list.
    run("DELETE FROM normalized_metrics; DELETE FROM known_skus");
    run(c.setup);
    EXPECT_EQ(ok(list_dashboard_skus(db())), c.expected) << c.name;
  }
}

TEST_F(AnalyticsStoreTest, DateRangeOfAnEmptyTableIsTwoEmptyTexts) {
  EXPECT_EQ(ok(get_metrics_date_range(db())), (DashboardDateRange{"", ""}));
  // The later date goes in first, and the earlier one belongs to product 0. The range therefore
  // covers the account rows that the SKU list leaves out.
  ok(insert_normalized_metric(db(), Rows{metric("2024-03-05", 1, "", "a", 1), metric("2024-02-28", 0, "", "a", 1)}));
  EXPECT_EQ(ok(get_metrics_date_range(db())), (DashboardDateRange{"2024-02-28", "2024-03-05"}));
}

TEST(DashboardJson, DashboardAndBalanceAreWrittenKeyForKey) {
  DashboardData data{{metric("2024-03-01", 7, "A", "выкупы_руб", 100.0)}, {{7, "A"}}, {"2024-03-01", "2024-03-01"}};
  // The whole text is compared, so key order counts as well as content, and a whole double keeps
  // its fraction: 100.0, not 100.
  EXPECT_EQ(serialize_dashboard_data(data),
            R"({"normalized_metrics":[{"date":"2024-03-01","product_id":7,"product_name":"A","metric":"выкупы_руб",)"
            R"("value":100.0,"unit":"руб","source":"api"}],"unique_skus":[{"nm_id":7,"name":"A"}],)"
            R"("date_range":{"min":"2024-03-01","max":"2024-03-01"}})");
  // JSON has no form for NaN, so the value becomes null and the rest of the document is still
  // written.
  data.normalized_metrics[0].value = std::nan("");
  EXPECT_NE(serialize_dashboard_data(data).find(R"("value":null)"), std::string::npos);

  EXPECT_EQ(serialize_account_balance_response({"RUB", 1500, 0}), R"({"currency":"RUB","current":1500.0,"for_withdraw":0.0})");
  // A missing current balance is written as null under its key; the key is not dropped.
  EXPECT_EQ(serialize_account_balance_response({"RUB", std::nullopt, 0}), R"({"currency":"RUB","current":null,"for_withdraw":0.0})");
}

TEST_F(AnalyticsStoreTest, OperationsOnAPoisonedLockFailWithoutStopping) {
  // With the lock poisoned the read must hand back an error value; an exception or an abort would
  // end the test here.
  poison_lock();
  const auto listed = list_normalized_metrics(db(), "2024-01-01", "2024-12-31", std::nullopt);
  ASSERT_FALSE(listed);
  EXPECT_EQ(listed.error().message, "db mutex poisoned");
}

}  // namespace
}  // namespace quillon::analytics::test
