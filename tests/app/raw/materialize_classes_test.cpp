// One class of a materialisation: its events, its counters and messages, its all-or-nothing
// replacement, the rules of each class, and the profit-and-loss step after the last class.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "app/raw/materialize.h"
#include "tests/app/raw/materialize_test_support.h"
#include "vault/raw_store/raw_key.h"

namespace quillon::app::test {
namespace {

using namespace std::chrono_literals;

std::string short_key(const vault::RawIndexEntry& entry) { return entry.sha256.substr(0, 8); }

std::string funnel_body(std::int64_t nm_id, double value, std::string_view instant = "2024-05-01T10:00:00Z") {
  return market::write_analytics_data_list({funnel_value(nm_id, market::AnalyticsMetric::OrderCount, value, instant)});
}

class MaterializeClassTest : public MaterializeTest {
 protected:
  void remove_blob(const vault::RawIndexEntry& entry) {
    ASSERT_TRUE(fs::remove(vault::raw_blob_path(root(), entry.sha256).value()));
  }
};

TEST(ParamsDate, IsTheDateMemberWhenItIsAText) {
  const struct {
    std::string_view params;
    std::optional<std::string> date;
  } cases[] = {
      {R"({"date":"2024-05-01"})", "2024-05-01"},
      {R"({"x":1,"date":"any text"})", "any text"},
      {R"({"date_from":"2024-05-01"})", std::nullopt},
      {R"({"date":20240501})", std::nullopt},
      {R"({"date":null})", std::nullopt},
      {R"(["date","2024-05-01"])", std::nullopt},
      {R"("2024-05-01")", std::nullopt},
      {R"({"date":"2024-05-01")", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(params_date(c.params), c.date) << c.params;
}

TEST_F(MaterializeClassTest, AClassOfTwoAnswersSendsThreeEvents) {
  put(wb_analytics, R"({"date":"2024-05-01"})", funnel_body(7, 2));
  clock_.advance(1s);
  put(wb_analytics, R"({"date":"2024-05-02"})", funnel_body(7, 3, "2024-05-02T10:00:00Z"));
  const auto report = materialize(R"({"classes":["analytics"]})");
  EXPECT_EQ(progress_events(),
            (std::vector<std::string>{R"({"current_class":"analytics","class_done_blobs":0,"class_total_blobs":2})",
                                      R"({"current_class":"analytics","class_done_blobs":1,"class_total_blobs":2})",
                                      R"({"current_class":"analytics","class_done_blobs":2,"class_total_blobs":2})"}));
  EXPECT_EQ(only_class(report).blobs_read, 2u);
  EXPECT_EQ(rows("SELECT date, business_date, nm_id, metric, value FROM analytics ORDER BY business_date"),
            (std::vector<std::string>{"2024-05-01|2024-05-01|7|OrderCount|2", "2024-05-02|2024-05-02|7|OrderCount|3"}));
}

TEST_F(MaterializeClassTest, ADayAnswerWithoutADateIsFailedUnread) {
  const auto undated = put(wb_analytics, R"({"date_from":"2024-05-01"})", funnel_body(7, 2));
  remove_blob(undated);  // it is not read: no read failure shows
  put(wb_analytics, R"({"date":"2024-05-02"})", funnel_body(8, 3));
  const auto stats = only_class(materialize(R"({"classes":["analytics"]})"));
  EXPECT_EQ(stats.blobs_failed, 1u);
  EXPECT_EQ(stats.blobs_read, 1u);
  EXPECT_EQ(stats.errors, std::vector<std::string>{"blob " + short_key(undated) + ": params_json missing 'date'"});
}

TEST_F(MaterializeClassTest, TwelveUnreadableAnswersCountTwelveAndKeepTenMessages) {
  for (int i = 0; i < 12; ++i) {
    remove_blob(put(wb_campaigns, fmt::format(R"({{"chunk":{}}})", i),
                    market::write_campaign_stats({campaign(i, "2024-05-01", 7, 1)})));
  }
  const auto report = materialize(R"({"classes":["campaign_stats","supplies"]})");
  const auto& stats = report.per_class.at(0);
  EXPECT_EQ(stats.blobs_failed, 12u);
  EXPECT_EQ(stats.blobs_read, 0u);
  ASSERT_EQ(stats.errors.size(), 10u);
  EXPECT_TRUE(stats.errors[0].starts_with("blob ")) << stats.errors[0];
  EXPECT_EQ(report.total_errors, 12u);
}

TEST_F(MaterializeClassTest, ABodyThatIsNotTheRecordArrayGivesTheReadersMessage) {
  // Not an array, trailing text, a text that is not UTF-8.
  const std::string_view cases[] = {"{}", "[{\"supplyID\":1,\"statusID\":5,\"boxTypeID\":2}] x", "[\"\xff\"]"};
  for (const std::string_view body : cases) {
    const auto entry = put(wb_supplies, "{}", body);
    const auto stats = only_class(materialize(R"({"classes":["supplies"]})"));
    ASSERT_EQ(stats.errors.size(), 1u) << body;
    const std::string prefix = "blob " + short_key(entry) + ": ";
    EXPECT_TRUE(stats.errors[0].starts_with(prefix)) << stats.errors[0];
    auto expected = market::read_stored_wb_supplies(body);
    ASSERT_FALSE(expected);
    EXPECT_EQ(stats.errors[0], prefix + expected.error().text());
    EXPECT_TRUE(expected.error().position) << body;
    run("DELETE FROM raw_index");
  }
}

TEST_F(MaterializeClassTest, AFailingWriteLeavesTheClassAsItWas) {
  run("INSERT INTO campaign_stats (date, advert_id, nm_id, sum) VALUES ('2023-01-05', 9, 5, 1.5);"
      "CREATE TRIGGER refuse_second BEFORE INSERT ON campaign_stats WHEN NEW.advert_id = 2 "
      "BEGIN SELECT RAISE(ABORT, 'refused by test'); END;");
  put(wb_campaigns, R"({"date_from":"2024-05-01","date_to":"2024-05-31"})",
      market::write_campaign_stats({campaign(1, "2024-05-01", 7, 1), campaign(2, "2024-05-02", 7, 2)}));
  const auto report = materialize(R"({"classes":["campaign_stats"]})");
  const auto stats = only_class(report);
  EXPECT_EQ(stats.blobs_read, 1u);
  EXPECT_EQ(stats.rows_inserted, 0u);
  EXPECT_EQ(stats.errors, std::vector<std::string>{"upsert campaign_stats: refused by test"});
  EXPECT_EQ(report.total_errors, 0u);
  EXPECT_EQ(rows("SELECT date, advert_id, nm_id, sum FROM campaign_stats"),
            std::vector<std::string>{"2023-01-05|9|5|1.5"});
  EXPECT_EQ(progress_events().size(), 2u);
}

TEST_F(MaterializeClassTest, AnswersThatAllFailDeleteNothing) {
  run("INSERT INTO orders_geo (date, nm_id, srid) VALUES ('2023-01-05', 5, 'old')");
  remove_blob(put(wb_orders, R"({"date_from":"2024-03-01","flag":1})",
                  market::write_wb_orders_items({geo_order("2024-03-01T10:00:00", "s1")})));
  const auto stats = only_class(materialize(R"({"classes":["orders_geo"]})"));
  EXPECT_EQ(stats.blobs_failed, 1u);
  EXPECT_EQ(stats.rows_inserted, 0u);
  EXPECT_EQ(rows("SELECT date, srid FROM orders_geo"), std::vector<std::string>{"2023-01-05|old"});
}

TEST_F(MaterializeClassTest, AFailingOrdersDeleteKeepsBothFinanceTables) {
  run("INSERT INTO financial_reports (rrd_id, rr_dt, nm_id) VALUES (900, '2023-01-05', 5);"
      "INSERT INTO orders (date, nm_id) VALUES ('2023-01-05', 5);"
      "CREATE TRIGGER keep_orders BEFORE DELETE ON orders BEGIN SELECT RAISE(ABORT, 'kept by test'); END;");
  put(wb_financial, R"({"date_from":"2024-05-01","date_to":"2024-05-07"})",
      report_body({report_line(1, "2024-05-02", 7, "2024-05-01T10:00:00")}));
  const auto stats = only_class(materialize(R"({"classes":["financial_reports"]})"));
  EXPECT_EQ(stats.errors, std::vector<std::string>{"DELETE rows: kept by test"});
  EXPECT_EQ(stats.rows_inserted, 0u);
  EXPECT_EQ(rows("SELECT rrd_id, rr_dt FROM financial_reports"), std::vector<std::string>{"900|2023-01-05"});
  EXPECT_EQ(rows("SELECT date, nm_id FROM orders"), std::vector<std::string>{"2023-01-05|5"});
}

TEST_F(MaterializeClassTest, FinanceAnswersRebuildTheReportAndItsOrdersByDay) {
  run("INSERT INTO financial_reports (rrd_id, rr_dt, nm_id) VALUES (900, '2023-01-05', 5);"
      "INSERT INTO orders (date, nm_id) VALUES ('2023-01-05', 5);");
  put(wb_financial, R"({"date_from":"2024-05-01","date_to":"2024-05-07"})",
      report_body({report_line(1, "2024-05-02", 7, "2024-05-01T10:00:00"),
                   report_line(2, "2024-05-03", 8, "2024-05-02T10:00:00")}));
  clock_.advance(1s);
  put(wb_financial, R"({"date_from":"2024-05-08","date_to":"2024-05-14"})",
      report_body({report_line(3, "2024-05-09", 9, "2024-05-01T12:00:00")}));
  const auto report = materialize(R"({"classes":["financial_reports"]})");
  // Three report rows and three order rows.
  EXPECT_EQ(only_class(report).rows_inserted, 6u);
  EXPECT_EQ(rows("SELECT rrd_id, rr_dt, nm_id FROM financial_reports ORDER BY rrd_id"),
            (std::vector<std::string>{"1|2024-05-02|7", "2|2024-05-03|8", "3|2024-05-09|9"}));
  // Newest answer first: its order comes first on 2024-05-01.
  EXPECT_EQ(rows("SELECT date, nm_id FROM orders ORDER BY date, id"),
            (std::vector<std::string>{"2024-05-01|9", "2024-05-01|7", "2024-05-02|8"}));
  EXPECT_TRUE(report.normalized_metrics_recomputed);
  EXPECT_EQ(report.normalized_metrics_date_range, (std::pair<std::string, std::string>{"2024-05-02", "2024-05-09"}));
}

TEST_F(MaterializeClassTest, OrdersGeoRowsAreWrittenOverTheirOwnSpanOfDays) {
  // Another seller's rows stay, inside the span as outside it.
  run("INSERT INTO orders_geo (date, nm_id, srid, seller_id) VALUES ('2024-02-29', 5, 'inside', 2);"
      "INSERT INTO orders_geo (date, nm_id, srid, seller_id) VALUES ('2024-03-03', 5, 'after', 2);"
      "INSERT INTO orders_geo (date, nm_id, srid, seller_id) VALUES ('2024-02-27', 5, 'before', 2);");
  put(wb_orders, R"({"date_from":"2024-02-28","flag":1})",
      market::write_wb_orders_items({geo_order("2024-03-02T10:00:00", "a"), geo_order("2024-02-28T10:00:00", "b"),
                                     geo_order("2024-03-01T10:00:00", "c")}));
  const auto stats = only_class(materialize(R"({"classes":["orders_geo"]})"));
  EXPECT_EQ(stats.rows_inserted, 3u);
  EXPECT_EQ(rows("SELECT date, srid, seller_id FROM orders_geo ORDER BY date"),
            (std::vector<std::string>{"2024-02-27|before|2", "2024-02-28|b|1", "2024-02-29|inside|2",
                                      "2024-03-01|c|1", "2024-03-02|a|1", "2024-03-03|after|2"}));
}

TEST_F(MaterializeClassTest, TheNewerAnswerOfOneSupplyWins) {
  put(wb_supplies, R"({"page":1})", market::write_wb_supplies({supply(41, 5, "2024-04-01T00:00:00")}));
  clock_.advance(1s);
  put(wb_supplies, R"({"page":2})",
      market::write_wb_supplies({supply(41, 6, "2024-04-02T00:00:00"), supply(42, 6, "2024-04-03T00:00:00")}));
  const auto stats = only_class(materialize(R"({"classes":["supplies"]})"));
  EXPECT_EQ(stats.blobs_read, 2u);
  EXPECT_EQ(stats.rows_inserted, 2u);
  EXPECT_EQ(rows("SELECT wb_supply_id, status_id, create_date FROM supplies ORDER BY wb_supply_id"),
            (std::vector<std::string>{"41|6|2024-04-02T00:00:00", "42|6|2024-04-03T00:00:00"}));
}

TEST_F(MaterializeClassTest, ComplianceRowsPointBackToTheirStoredCopy) {
  const auto penalties = put(wb_penalties, R"({"date_from":"2024-05-13T00:00:00Z","date_to":"2024-05-13T00:00:00Z"})",
                             market::write_wb_measurement_penalty_list({penalty(1, 7), penalty(2, 8)}));
  const auto antifraud =
      put(wb_antifraud_details, "{}", market::write_wb_antifraud_order_list({antifraud_order(7, "2024-05-13")}));
  put(wb_deductions, R"({"date_from":"2024-05-13T00:00:00Z","date_to":"2024-05-13T00:00:00Z"})",
      market::write_wb_deduction_list({deduction(7, "2024-05-13"), deduction(7, "2024-05-13")}));
  run("UPDATE raw_index SET fetched_at = '2024-05-14T08:00:00.123+00:00'");
  const auto report = materialize(R"({"classes":["wb_penalties","wb_antifraud_orders","wb_deductions"]})");
  ASSERT_EQ(report.per_class.size(), 3u);
  EXPECT_EQ(report.per_class[0].rows_inserted, 2u);
  EXPECT_EQ(rows("SELECT dim_id, synced_at, raw_ref_sha, seller_id FROM wb_penalties ORDER BY dim_id"),
            (std::vector<std::string>{"1|2024-05-14T08:00:00.123+00:00|" + penalties.sha256 + "|1",
                                      "2|2024-05-14T08:00:00.123+00:00|" + penalties.sha256 + "|1"}));
  EXPECT_EQ(report.per_class[1].rows_inserted, 1u);
  EXPECT_EQ(rows("SELECT nm_id, date_from, raw_ref_sha FROM wb_antifraud_orders"),
            std::vector<std::string>{"7|2024-05-13|" + antifraud.sha256});
  // The two equal records are one row.
  EXPECT_EQ(report.per_class[2].rows_inserted, 1u);
  EXPECT_EQ(count("wb_deductions"), 1);
}

TEST_F(MaterializeClassTest, EveryRunRecomputesOverTheStoredReportsSpan) {
  run("INSERT INTO financial_reports (rrd_id, rr_dt, nm_id, report_type) VALUES (1, '2024-04-03T00:00:00', 7, 1);"
      "INSERT INTO financial_reports (rrd_id, rr_dt, nm_id, report_type) VALUES (2, '2024-04-09', 7, 1);"
      // Outside the span's rule: another report type, no product, no date.
      "INSERT INTO financial_reports (rrd_id, rr_dt, nm_id, report_type) VALUES (3, '2024-01-01', 7, 2);"
      "INSERT INTO financial_reports (rrd_id, rr_dt, nm_id, report_type) VALUES (4, '2024-01-02', 0, 1);"
      "INSERT INTO financial_reports (rrd_id, rr_dt, nm_id, report_type) VALUES (5, '', 7, 1);");
  const auto report = materialize(R"({"classes":["supplies"]})");
  EXPECT_TRUE(report.normalized_metrics_recomputed);
  EXPECT_EQ(report.normalized_metrics_date_range, (std::pair<std::string, std::string>{"2024-04-03", "2024-04-09"}));
  EXPECT_FALSE(report.normalized_metrics_recompute_error);
  EXPECT_GT(db::test::integer(*state_->db, "SELECT COUNT(*) FROM normalized_metrics WHERE source = 'fin_report'"), 0);

  run("DELETE FROM financial_reports WHERE rrd_id IN (1, 2)");
  const auto without = materialize(R"({"classes":["supplies"]})");
  EXPECT_FALSE(without.normalized_metrics_recomputed);
  EXPECT_FALSE(without.normalized_metrics_date_range);
  EXPECT_FALSE(without.normalized_metrics_recompute_error);
}

}  // namespace
}  // namespace quillon::app::test
