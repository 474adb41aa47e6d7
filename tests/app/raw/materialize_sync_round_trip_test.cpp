// The round trip through a real synchronisation: a one-day interval run with its compliance pass
// and a supply run against the fake marketplace fill the tables and the raw store; after the
// seller's rows of the eleven rebuilt tables are deleted, the materialisation brings back the rows
// the runs wrote. Answers whose records lack their keys are stored as they came, and a run and a
// rebuild write the same rows of them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/app/raw/materialize_test_support.h"
#include "tests/app/support/kept_metric_sums.h"
#include "tests/app/sync/range_test_support.h"
#include "vault/raw_store/raw_key.h"

namespace quillon::app::testing {
namespace {

using test::rebuilt_table_queries;

const std::vector<std::string_view> compliance_tables{"wb_penalties", "wb_warehouse_measurements", "wb_deductions",
                                                      "wb_goods_labeling", "wb_antifraud_orders"};

// The row without its first or its last "|"-separated field.
std::string without_first_field(const std::string& row) { return row.substr(row.find('|') + 1); }
std::string without_last_field(const std::string& row) { return row.substr(0, row.rfind('|')); }

class MaterializeAfterSync : public RangeSyncTest {
 protected:
  // The rows of every rebuilt table, without what a rebuild sets anew: the `date` of the analytics
  // rows (the stock-derived ones take the day of the rebuild) and the `synced_at` of the compliance
  // rows (the fetch time of their stored copy in place of the run's time).
  std::vector<std::vector<std::string>> table_rows() {
    std::vector<std::vector<std::string>> all;
    for (const auto& [table, sql] : rebuilt_table_queries) {
      auto found = rows(sql);
      if (table == "analytics") std::ranges::transform(found, found.begin(), without_first_field);
      if (std::ranges::find(compliance_tables, table) != compliance_tables.end()) {
        std::ranges::transform(found, found.begin(), without_last_field);
      }
      all.push_back(std::move(found));
    }
    return all;
  }

  std::vector<std::string> analytics_dates() { return rows("SELECT date, count(*) FROM analytics GROUP BY date"); }
};

TEST_F(MaterializeAfterSync, DeletedRowsComeBackAsTheRunsWroteThem) {
  script_orders_of("2024-05-14", 1);
  ASSERT_TRUE(sync("2024-05-14", "2024-05-14", R"({"load_compliance":true})").ok);
  ASSERT_TRUE(harness_.invoke("sync_supplies", R"({"daysBack":null})").ok);
  const auto synced = table_rows();
  for (std::size_t i = 0; i < rebuilt_table_queries.size(); ++i) {
    EXPECT_FALSE(synced[i].empty()) << rebuilt_table_queries[i].first;
  }
  // The funnel rows are dated by their day, the stock-derived ones by the day of the run (UTC).
  EXPECT_EQ(analytics_dates(), (std::vector<std::string>{"2024-05-14|42", "2024-05-15|3"}));

  for (const std::string_view table : test::rebuilt_tables) {
    run("DELETE FROM " + std::string(table) + " WHERE seller_id = 1");
  }
  range_clock_.advance(24h);
  const auto report = test::materialize_report(harness_.invoke("materialize_from_raw", "{}"));

  EXPECT_EQ(table_rows(), synced);
  EXPECT_EQ(analytics_dates(), (std::vector<std::string>{"2024-05-14|42", "2024-05-16|3"}));
  for (const std::string_view table : compliance_tables) {
    EXPECT_EQ(integer("SELECT count(*) FROM " + std::string(table) +
                      " LEFT JOIN raw_index ON sha256 = raw_ref_sha WHERE synced_at IS NOT fetched_at"),
              0)
        << table;
  }
  ASSERT_EQ(report.per_class.size(), 11u);
  for (const auto& stats : report.per_class) {
    EXPECT_FALSE(stats.skipped_empty) << raw::table_class_name(stats.table_class);
    EXPECT_TRUE(stats.errors.empty()) << raw::table_class_name(stats.table_class);
  }
  EXPECT_EQ(report.total_errors, 0u);
  EXPECT_TRUE(report.normalized_metrics_recomputed);
  // The fake's report lines are all of 2025-03-05.
  EXPECT_EQ(report.normalized_metrics_date_range, (std::pair<std::string, std::string>{"2025-03-05", "2025-03-05"}));
}

TEST_F(MaterializeAfterSync, KeptMetricSumsEqualTheRowsAfterARebuild) {
  script_orders_of("2024-05-14", 1);
  ASSERT_TRUE(sync("2024-05-14", "2024-05-14").ok);
  app::test::expect_kept_sums_match(db());
  run("DELETE FROM financial_reports WHERE seller_id = 1");
  range_clock_.advance(24h);
  const auto report = test::materialize_report(harness_.invoke("materialize_from_raw", "{}"));
  ASSERT_TRUE(report.normalized_metrics_recomputed);
  ASSERT_GT(integer("SELECT count(*) FROM normalized_metrics WHERE source = 'fin_report'"), 0);
  app::test::expect_kept_sums_match(db());
}

// Each order row with what it was made of, by order day and product.
constexpr std::string_view orders_sql =
    "SELECT date, nm_id, product_name, quantity, total_price, warehouse, region, order_type, seller_id FROM orders "
    "ORDER BY date, nm_id";

TEST_F(MaterializeAfterSync, AnOrderDayHoldsTheSalesOfEveryRunAsOneRunOverTheDaysAndARebuildDo) {
  // Two orders placed on 2024-05-11: one sold in the report of the 13th, two days later, the other in
  // the report of the 14th.
  const Sale first{601, "2024-05-13", "2024-05-11T09:00:00Z", 7};
  const Sale second{602, "2024-05-14", "2024-05-11T15:00:00Z", 8};
  script_finance({sales_report({first})});
  ASSERT_TRUE(sync("2024-05-13", "2024-05-13").ok);
  script_finance({sales_report({second})});
  ASSERT_TRUE(sync("2024-05-14", "2024-05-14").ok);
  const auto daily = rows(orders_sql);
  EXPECT_EQ(daily, (std::vector<std::string>{"2024-05-11|7|Мини-печи|1|399.68|Коледино|Россия|sale|1",
                                             "2024-05-11|8|Мини-печи|1|399.68|Коледино|Россия|sale|1"}));

  const auto report =
      test::materialize_report(harness_.invoke("materialize_from_raw", R"({"classes":["financial_reports"]})"));
  EXPECT_TRUE(report.per_class.at(0).errors.empty());
  EXPECT_EQ(rows(orders_sql), daily);

  // One run over both days, on a vault that has neither.
  run("DELETE FROM financial_reports; DELETE FROM orders; DELETE FROM raw_index;");
  script_finance({sales_report({first, second})});
  ASSERT_TRUE(sync("2024-05-13", "2024-05-14").ok);
  EXPECT_EQ(rows(orders_sql), daily);
}

TEST_F(MaterializeAfterSync, ARebuildKeepsWhatAFullRunWroteAndTheDaysOfAnAnswerThatDoesNotRead) {
  // An interval run of the 13th keeps its answers; the full run of yesterday, the 14th, keeps none.
  script_finance({sales_report({{601, "2024-05-13", "2024-05-11T09:00:00Z", 7}})});
  ASSERT_TRUE(sync("2024-05-13", "2024-05-13").ok);
  script_finance({sales_report({{602, "2024-05-14", "2024-05-11T15:00:00Z", 8}})});
  ASSERT_TRUE(harness_.invoke("sync_data", R"({"loadSizes":false})").ok);
  const std::vector<std::string_view> kept{
      "SELECT rrd_id, rr_dt, nm_id, doc_type_name, order_dt, retail_amount, ppvz_for_pay FROM financial_reports "
      "ORDER BY rrd_id",
      orders_sql,
      "SELECT date, product_id, metric, value, unit, source FROM normalized_metrics WHERE date = '2024-05-14' "
      "ORDER BY product_id, metric",
      "SELECT date, product_id, metric, value FROM normalized_metrics WHERE source = 'fin_report' "
      "ORDER BY date, product_id, metric",
      "SELECT date, nm_id, stock_count FROM stocks_products ORDER BY date, nm_id",
      "SELECT business_date, nm_id, metric, value FROM analytics WHERE business_date = '2024-05-14' "
      "ORDER BY nm_id, metric, date",
  };
  const auto snapshot = [&] {
    std::vector<std::vector<std::string>> all;
    for (const std::string_view sql : kept) all.push_back(rows(sql));
    return all;
  };
  const auto synced = snapshot();
  // Both runs' sales of their one order day; the profit and loss of yesterday.
  EXPECT_EQ(synced[1].size(), 2u);
  EXPECT_GT(integer("SELECT count(*) FROM normalized_metrics WHERE source = 'fin_report' AND date = '2024-05-14'"), 0);

  const auto rebuilt = test::materialize_report(harness_.invoke("materialize_from_raw", "{}"));
  const raw::MaterializeClassStats& finance = rebuilt.per_class.at(0);
  EXPECT_EQ(finance.blobs_read, 1u);
  EXPECT_TRUE(finance.errors.empty());
  EXPECT_EQ(finance.days_kept_no_answer, 1u);  // yesterday's report day
  EXPECT_EQ(finance.days_kept_unread, 0u);
  EXPECT_EQ(snapshot(), synced);

  // The interval run's report answer, made unreadable: its day keeps its rows too, and the report
  // names the answer.
  const std::string key = rows("SELECT sha256 FROM raw_index WHERE endpoint = 'wb_financial'").at(0);
  ASSERT_TRUE(std::filesystem::remove(vault::raw_blob_path(state_->vault_root, key).value()));
  const auto unread =
      test::materialize_report(harness_.invoke("materialize_from_raw", R"({"classes":["financial_reports"]})"));
  const raw::MaterializeClassStats& without = unread.per_class.at(0);
  EXPECT_EQ(without.blobs_failed, 1u);
  ASSERT_EQ(without.errors.size(), 1u);
  EXPECT_TRUE(without.errors[0].starts_with("blob " + key.substr(0, 8) + ": ")) << without.errors[0];
  EXPECT_EQ(without.days_kept_unread, 1u);
  EXPECT_EQ(without.days_kept_no_answer, 1u);
  EXPECT_EQ(unread.total_days_kept_unread, 1u);
  EXPECT_EQ(snapshot(), synced);
}

TEST_F(MaterializeAfterSync, TheDaysOfLaterAnswersThatDoNotReadStayAsTheLaterRunWroteThem) {
  const std::string day = "2024-05-14";
  // The later run of the day brings one more report line, with the sale of one more order, and one
  // more order of geography.
  const Sale first{801, day, "2024-05-13T09:00:00Z", 7};
  const Sale second{802, day, "2024-05-13T10:00:00Z", 8};
  script_finance({sales_report({first})});
  script_orders({orders_on({{day, "a"}, {day, "b"}})});
  ASSERT_TRUE(sync(day, day, R"({"load_compliance":true})").ok);
  const auto earlier_keys = rows("SELECT sha256 FROM raw_index ORDER BY sha256");
  script_finance({sales_report({first, second})});
  script_orders({orders_on({{day, "a"}, {day, "b"}, {day, "c"}})});
  ASSERT_TRUE(sync(day, day, R"({"load_compliance":true})").ok);
  const auto metrics = [&] {
    return rows("SELECT date, product_id, metric, value, source FROM normalized_metrics "
                "ORDER BY date, product_id, metric, source");
  };
  const auto synced = table_rows();
  const auto synced_metrics = metrics();
  ASSERT_EQ(rows("SELECT rrd_id FROM financial_reports ORDER BY rrd_id"), (std::vector<std::string>{"801", "802"}));
  ASSERT_EQ(rows("SELECT srid FROM orders_geo ORDER BY srid"), (std::vector<std::string>{"a", "b", "c"}));
  ASSERT_EQ(rows("SELECT nm_id FROM orders ORDER BY nm_id"), (std::vector<std::string>{"7", "8"}));

  // The later run's own answers no longer read.
  std::vector<std::string> later_kinds;
  for (const std::string& entry : rows("SELECT sha256 || '|' || endpoint FROM raw_index ORDER BY endpoint")) {
    const std::string key = entry.substr(0, entry.find('|'));
    if (std::ranges::binary_search(earlier_keys, key)) continue;
    later_kinds.push_back(entry.substr(entry.find('|') + 1));
    ASSERT_TRUE(std::filesystem::remove(vault::raw_blob_path(state_->vault_root, key).value()));
  }
  ASSERT_EQ(later_kinds, (std::vector<std::string>{"wb_financial", "wb_orders"}));

  const std::size_t lines_before = log_lines().size();
  const auto report = test::materialize_report(harness_.invoke("materialize_from_raw", "{}"));
  EXPECT_EQ(table_rows(), synced);
  EXPECT_EQ(metrics(), synced_metrics);
  for (const auto& stats : report.per_class) {
    const bool of_later =
        stats.table_class == raw::TableClass::financial_reports || stats.table_class == raw::TableClass::orders_geo;
    EXPECT_EQ(stats.blobs_failed, of_later ? 1u : 0u) << raw::table_class_name(stats.table_class);
    EXPECT_EQ(stats.days_kept_unread, of_later ? 1u : 0u) << raw::table_class_name(stats.table_class);
    EXPECT_EQ(stats.kept_unread_days, of_later ? std::optional(day) : std::nullopt)
        << raw::table_class_name(stats.table_class);
  }
  EXPECT_EQ(report.total_days_kept_unread, 2u);
  const auto lines = log_lines();
  ASSERT_GT(lines.size(), lines_before);
  EXPECT_TRUE(lines[lines_before].ends_with(" дн. с нечитаемым raw-ответом (financial_reports: 2024-05-14; "
                                            "orders_geo: 2024-05-14)"))
      << lines[lines_before];
}

// What one day's interval run writes, the day's metrics included.
const std::vector<std::string_view> day_queries{
    "SELECT rrd_id, rr_dt, nm_id, doc_type_name, order_dt, quantity, retail_amount, ppvz_for_pay, srid "
    "FROM financial_reports ORDER BY rrd_id",
    orders_sql,
    "SELECT date, nm_id, srid, total_price, region_name FROM orders_geo ORDER BY srid",
    "SELECT date, business_date, nm_id, period, metric, value FROM analytics "
    "ORDER BY date, business_date, nm_id, period, metric",
    "SELECT date, nm_id, stock_count, orders_count FROM stocks_products ORDER BY date, nm_id",
    "SELECT date, product_id, metric, value, unit, source FROM normalized_metrics ORDER BY date, product_id, metric",
};

constexpr std::string_view forget_the_day =
    "DELETE FROM financial_reports; DELETE FROM orders; DELETE FROM orders_geo; DELETE FROM analytics; "
    "DELETE FROM stocks_products; DELETE FROM normalized_metrics; DELETE FROM campaign_stats; "
    "DELETE FROM stocks_sizes_offices; DELETE FROM raw_index; DELETE FROM sync_log;";

TEST_F(MaterializeAfterSync, RecordsWithoutTheirKeyAreLeftOutAndCountedByTheRunAndTheRebuild) {
  const std::string day = "2024-05-14";
  // Every run of the day sells three orders of the day before and has two orders of geography.
  const auto script_day = [&] {
    script_finance({sales_report({{701, day, "2024-05-13T09:00:00Z", 7},
                                  {702, day, "2024-05-13T10:00:00Z", 7},
                                  {703, day, "2024-05-13T11:00:00Z", 8}})});
    script_orders({orders_on({{day, "g-1"}, {day, "g-2"}})});
  };
  const auto drop = [&](std::string method, std::string role, std::string path, std::string key) {
    ASSERT_TRUE(fake_->fault({.method = std::move(method), .role = std::move(role), .path = std::move(path),
                              .drop_key = std::move(key)}));
  };
  const struct {
    std::string_view what;
    std::function<void()> spoil;
    std::string_view invented;  // counts the rows such records would have had
    std::string warning;
    std::uint64_t left_out;
  } cases[] = {
      {"finance lines without rrdId",
       [&] { drop("POST", "finance", "/api/finance/v1/sales-reports/detailed", "rrdId"); },
       "SELECT count(*) FROM financial_reports WHERE rrd_id = 0",
       "⚠️  Финансовый отчёт: 3 строки без rrd_id пропущено", 3},
      {"orders without srid", [&] { drop("GET", "statistics", "/api/v1/supplier/orders", "srid"); },
       "SELECT count(*) FROM orders_geo WHERE srid = '' OR srid LIKE '_noid_%' OR nm_id = 0",
       "⚠️  География заказов: 2 заказа без srid пропущено", 2},
      {"a funnel product without its id",
       [&] {
         script_analytics("/api/analytics/v3/sales-funnel/products",
                     analytics_fixture_with("api.analytics.v3.sales-funnel.products.json", "268913787", "0"));
       },
       "SELECT count(*) FROM analytics WHERE nm_id = 0", "⚠️  Аналитика за 2024-05-14: 42 строки без nm_id пропущено",
       42},
      {"a stock product without its id",
       [&] {
         script_analytics("/api/v2/stocks-report/products/products",
                     analytics_fixture_with("api.v2.stocks-report.products.products.json", "123456789", "0"));
       },
       "SELECT (SELECT count(*) FROM stocks_products WHERE nm_id = 0) + (SELECT count(*) FROM analytics WHERE "
       "nm_id = 0) + (SELECT count(*) FROM normalized_metrics WHERE product_id = 0 AND source = 'api')",
       "⚠️  Остатки за 2024-05-14: 1 товар без nmID пропущено", 1},
  };
  const auto day_rows = [&] {
    std::vector<std::vector<std::string>> all;
    for (const std::string_view sql : day_queries) all.push_back(rows(sql));
    return all;
  };
  const auto rebuild = [&] { return test::materialize_report(harness_.invoke("materialize_from_raw", "{}")); };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fake_->reset();
    run(std::string(forget_the_day));
    script_day();
    ASSERT_TRUE(sync(day, day).ok);
    const auto clean = day_rows();
    ASSERT_EQ(rebuild().total_rows_without_key, 0u);
    EXPECT_EQ(day_rows(), clean);

    // The spoilt answer on a vault without the day.
    run(std::string(forget_the_day));
    script_day();
    c.spoil();
    run("DELETE FROM sync_log");
    const std::size_t lines_before = log_lines().size();
    const webview::Answer spoilt_run = sync(day, day);
    ASSERT_TRUE(spoilt_run.ok);
    // The same answer again could not mend them: the run owes the day nothing.
    EXPECT_EQ(spoilt_run.body + "|" + rows("SELECT status || '|' || message FROM sync_log").at(0), "\"OK\"|success|OK");
    EXPECT_EQ(integer(c.invented), 0);
    const auto lines = log_lines();
    const auto run_lines = lines.begin() + static_cast<std::ptrdiff_t>(lines_before);
    EXPECT_EQ(std::count(run_lines, lines.end(), c.warning), 1);
    const auto spoilt = day_rows();
    EXPECT_NE(spoilt, clean);
    // The raw store kept the answer as it came: the rebuild leaves the same records out.
    EXPECT_EQ(rebuild().total_rows_without_key, c.left_out);
    EXPECT_EQ(day_rows(), spoilt);

    // The clean answer again: the day is what a clean run made it, and so is its rebuild, which
    // still counts the spoilt answer it holds.
    fake_->reset();
    script_day();
    ASSERT_TRUE(sync(day, day).ok);
    EXPECT_EQ(integer(c.invented), 0);
    EXPECT_EQ(day_rows(), clean);
    EXPECT_EQ(rebuild().total_rows_without_key, c.left_out);
    EXPECT_EQ(day_rows(), clean);
  }
}

}  // namespace
}  // namespace quillon::app::testing
