// One class of a materialisation: its events, its counters and messages, its all-or-nothing
// replacement, the rules of each class, and the profit-and-loss step after the last class.

#include <functional>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "app/raw/materialize.h"
#include "tests/app/raw/materialize_test_support.h"
#include "vault/raw_store/raw_key.h"

namespace quillon::app::test {
namespace {

using namespace std::chrono_literals;

// The first eight characters of the hash are how the error messages name an answer, so a test
// builds its expected "blob <key>: ..." text from the stored entry and not from a literal.
std::string short_key(const vault::RawIndexEntry& entry) { return entry.sha256.substr(0, 8); }

// An answer body with a single OrderCount record. The default instant falls on 2024-05-01, so a
// test that checks the rows of another day passes an instant of that day along with the matching
// date in the params.
std::string funnel_body(std::int64_t nm_id, double value, std::string_view instant = "2024-05-01T10:00:00Z") {
  return market::write_analytics_data_list({funnel_value(nm_id, market::AnalyticsMetric::OrderCount, value, instant)});
}

class MaterializeClassTest : public MaterializeTest {
 protected:
  // Deletes only the stored body. The index entry stays, so a run still lists the answer and
  // counts it, then fails when it opens the body. The assertion also fails if the file was not
  // there. Being inside a helper, a failed ASSERT leaves this function only, and the calling test
  // goes on.
  void remove_blob(const vault::RawIndexEntry& entry) {
    ASSERT_TRUE(fs::remove(vault::raw_blob_path(root(), entry.sha256).value()));
  }
};

// The member is returned as it stands, without a check that it is a calendar day: "any text" comes
// back unchanged. A missing member, a number, null, a top-level value that is not an object, JSON
// cut short and an empty text all give no date and no exception.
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
  // The params are streamed into the failure message, because the loop would otherwise not tell
  // which case broke.
  for (const auto& c : cases) EXPECT_EQ(raw::params_date(c.params), c.date) << c.params;
}

// One event goes out before the first answer and one after each answer, so n answers give n + 1
// events: here 0 of 2, 1 of 2 and 2 of 2. The total is known from the start and does not change on
// the way.
TEST_F(MaterializeClassTest, AClassOfTwoAnswersSendsThreeEvents) {
  put(wb_analytics, R"({"date":"2024-05-01"})", funnel_body(7, 2));
  // The second answer gets a later fetch time, so the order of the two does not rest on a tie.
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

// The date in the params is checked before the body is opened. With the body gone, a read attempt
// would leave a different message, so the exact text expected here proves the order of the two
// steps. The dated answer beside it is still read: one failed answer does not stop the class.
TEST_F(MaterializeClassTest, ADayAnswerWithoutADateIsFailedUnread) {
  const auto undated = put(wb_analytics, R"({"date_from":"2024-05-01"})", funnel_body(7, 2));
  remove_blob(undated);  // it is not read: no read failure shows
  put(wb_analytics, R"({"date":"2024-05-02"})", funnel_body(8, 3));
  const auto stats = only_class(materialize(R"({"classes":["analytics"]})"));
  EXPECT_EQ(stats.blobs_failed, 1u);
  EXPECT_EQ(stats.blobs_read, 1u);
  EXPECT_EQ(stats.errors, std::vector<std::string>{"blob " + short_key(undated) + ": params_json missing 'date'"});
}

// The counter and the message list have different limits: blobs_failed goes up for each failed
// answer, while errors stops at ten entries. A caller must therefore take the number of failures
// from the counter and not from the size of the list.
TEST_F(MaterializeClassTest, TwelveUnreadableAnswersCountTwelveAndKeepTenMessages) {
  // The chunk number makes the params of each answer different, as {"chunk":0} to {"chunk":11}, so
  // the answers stay twelve separate index entries.
  for (int i = 0; i < 12; ++i) {
    remove_blob(put(wb_campaigns, fmt::format(R"({{"chunk":{}}})", i),
                    market::write_campaign_stats({campaign(i, "2024-05-01", 7, 1)})));
  }
  // The supplies class has no stored answers and adds nothing, so the report's total must equal
  // the twelve failures of the first class.
  const auto report = materialize(R"({"classes":["campaign_stats","supplies"]})");
  const auto& stats = report.per_class.at(0);
  EXPECT_EQ(stats.blobs_failed, 12u);
  EXPECT_EQ(stats.blobs_read, 0u);
  ASSERT_EQ(stats.errors.size(), 10u);
  EXPECT_TRUE(stats.errors[0].starts_with("blob ")) << stats.errors[0];
  // The total is taken from the failed answers, not from the kept messages, which would give 10.
  EXPECT_EQ(report.total_errors, 12u);
}

// The class passes on the reader's own message behind the key prefix. The test calls the reader
// directly on the same body and compares the two, so the wording can change in the reader without
// a change here, while a reworded or shortened copy in the class would fail.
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
    // The reader also says where in the text it stopped, which holds for all three kinds of broken
    // body.
    EXPECT_TRUE(expected.error().position) << body;
    // Without this the next round would still find the earlier broken answer in the index and
    // could report more than the one error asserted above.
    run("DELETE FROM raw_index");
  }
}

// The trigger lets advert 1 through and refuses advert 2, so the write fails on part of its rows.
// All changes of the class share one outcome: the row of advert 1 must be absent afterwards, and
// the older row of 2023-01-05 must still be there.
TEST_F(MaterializeClassTest, AFailingWriteLeavesTheClassAsItWas) {
  run("INSERT INTO campaign_stats (date, advert_id, nm_id, sum) VALUES ('2023-01-05', 9, 5, 1.5);"
      "CREATE TRIGGER refuse_second BEFORE INSERT ON campaign_stats WHEN NEW.advert_id = 2 "
      "BEGIN SELECT RAISE(ABORT, 'refused by test'); END;");
  put(wb_campaigns, R"({"date_from":"2024-05-01","date_to":"2024-05-31"})",
      market::write_campaign_stats({campaign(1, "2024-05-01", 7, 1), campaign(2, "2024-05-02", 7, 2)}));
  const auto report = materialize(R"({"classes":["campaign_stats"]})");
  const auto stats = only_class(report);
  // Reading and writing are counted apart. The answer was read well, so it stays in blobs_read
  // although none of its rows was kept.
  EXPECT_EQ(stats.blobs_read, 1u);
  EXPECT_EQ(stats.rows_inserted, 0u);
  EXPECT_EQ(stats.errors, std::vector<std::string>{"upsert campaign_stats: refused by test"});
  // A failed write shows in the errors of its class but not in total_errors, which counts answers
  // that failed. A caller that looks only at the total would miss this failure.
  EXPECT_EQ(report.total_errors, 0u);
  EXPECT_EQ(rows("SELECT date, advert_id, nm_id, sum FROM campaign_stats"),
            std::vector<std::string>{"2023-01-05|9|5|1.5"});
  // One answer gives the events 0 of 1 and 1 of 1; the failed write adds none and takes none away.
  EXPECT_EQ(progress_events().size(), 2u);
}

// When no answer could be read there are no new rows to put in place of the old ones, so the class
// must not start by emptying its table.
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
  run("INSERT INTO financial_reports (rrd_id, rr_dt, nm_id) VALUES (900, '2024-05-02', 5);"
      "INSERT INTO orders (date, nm_id) VALUES ('2024-05-01', 5);"
      "CREATE TRIGGER keep_orders BEFORE DELETE ON orders BEGIN SELECT RAISE(ABORT, 'kept by test'); END;");
  put(wb_financial, R"({"date_from":"2024-05-01","date_to":"2024-05-07"})",
      report_body({report_line(1, "2024-05-02", 7, "2024-05-01T10:00:00")}));
  const auto stats = only_class(materialize(R"({"classes":["financial_reports"]})"));
  // The message names the step and the order day, 2024-05-01, not the report day 2024-05-02.
  EXPECT_EQ(stats.errors, std::vector<std::string>{"insert_orders 2024-05-01: kept by test"});
  EXPECT_EQ(stats.rows_inserted, 0u);
  EXPECT_EQ(rows("SELECT rrd_id, rr_dt FROM financial_reports"), std::vector<std::string>{"900|2024-05-02"});
  EXPECT_EQ(rows("SELECT date, nm_id FROM orders"), std::vector<std::string>{"2024-05-01|5"});
}

TEST_F(MaterializeClassTest, FinanceAnswersRebuildTheReportDaysTheyHoldAndTheirOrderDays) {
  // A sale on a day the answers hold, whose order day no answer's sale has; a line of a day they
  // do not hold, not of the main report.
  run("INSERT INTO financial_reports (rrd_id, rr_dt, nm_id, doc_type_name, order_dt) "
      "VALUES (900, '2024-05-03', 5, 'Продажа', '2024-04-20T10:00:00');"
      "INSERT INTO orders (date, nm_id) VALUES ('2024-04-20', 5);"
      "INSERT INTO financial_reports (rrd_id, rr_dt, nm_id, report_type) VALUES (901, '2023-01-05', 5, 2);"
      "INSERT INTO orders (date, nm_id) VALUES ('2023-01-05', 5);");
  put(wb_financial, R"({"date_from":"2024-05-01","date_to":"2024-05-07"})",
      report_body({report_line(1, "2024-05-02", 7, "2024-05-01T10:00:00"),
                   report_line(2, "2024-05-03", 8, "2024-05-02T10:00:00")}));
  // The answer of the second period must be the newer one, because the order of the rows written
  // to orders on 2024-05-01 is checked below.
  clock_.advance(1s);
  put(wb_financial, R"({"date_from":"2024-05-08","date_to":"2024-05-14"})",
      report_body({report_line(3, "2024-05-09", 9, "2024-05-01T12:00:00")}));
  const auto report = materialize(R"({"classes":["financial_reports"]})");
  const auto stats = only_class(report);
  // Three report rows and three order rows.
  EXPECT_EQ(stats.rows_inserted, 6u);
  EXPECT_EQ(rows("SELECT rrd_id, rr_dt, nm_id FROM financial_reports ORDER BY rrd_id"),
            (std::vector<std::string>{"1|2024-05-02|7", "2|2024-05-03|8", "3|2024-05-09|9", "901|2023-01-05|5"}));
  // Newest answer first: its order comes first on 2024-05-01. The deleted sale's order day is
  // emptied; the day no answer holds keeps its orders.
  EXPECT_EQ(rows("SELECT date, nm_id FROM orders ORDER BY date, id"),
            (std::vector<std::string>{"2023-01-05|5", "2024-05-01|9", "2024-05-01|7", "2024-05-02|8"}));
  EXPECT_EQ(stats.days_kept_no_answer, 1u);
  EXPECT_EQ(stats.days_kept_unread, 0u);
  EXPECT_EQ(report.total_days_kept_no_answer, 1u);
  EXPECT_TRUE(report.normalized_metrics_recomputed);
  EXPECT_EQ(report.normalized_metrics_date_range, (std::pair<std::string, std::string>{"2024-05-02", "2024-05-09"}));
}

TEST_F(MaterializeClassTest, ALineWithoutItsIdEmptiesTheDayOfItsOwnDate) {
  // Dates of a day alone, within the short-text buffer and beyond it, with their time and zone.
  for (const std::string_view rr_dt : {"2024-05-01", "2024-05-01T10:00", "2024-05-01T00:00:00+03:00"}) {
    // Each round starts from the same three lines; without the clearing, the answer of the round
    // before would still be in the index.
    run("DELETE FROM financial_reports; DELETE FROM raw_index;"
        "INSERT INTO financial_reports (rrd_id, rr_dt, nm_id) VALUES (900, '2024-04-30', 5), "
        "(901, '2024-05-01T12:00:00', 5), (902, '2024-05-02', 5);");
    put(wb_financial, R"({"date_from":"2024-04-29","date_to":"2024-05-05"})",
        fmt::format(R"([{{"rr_dt":"{}"}}])", rr_dt));
    const auto stats = only_class(materialize(R"({"classes":["financial_reports"]})"));
    EXPECT_TRUE(stats.errors.empty()) << rr_dt;
    // A skipped line is not an error: it has a counter of its own, and the error list stays empty.
    EXPECT_EQ(stats.rows_without_key, 1u) << rr_dt;
    EXPECT_EQ(rows("SELECT rrd_id, rr_dt FROM financial_reports ORDER BY rrd_id"),
              (std::vector<std::string>{"900|2024-04-30", "902|2024-05-02"}))
        << rr_dt;
  }
}

// The replacement is limited to the seller whose answers are stored, here seller 1, and rows of
// seller 2 are out of its reach whatever their day. The records come in mixed order, 2 March, 28
// February, 1 March, so the days cannot be taken from the first and last record.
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

TEST_F(MaterializeClassTest, RowsUnderAnInventedKeyGoWithTheDaysTheirAnswersBring) {
  // What an earlier version stored of report lines without rrd_id and orders without srid: one
  // merged sale under rrd_id 0 with its order, and orders under keys of their own. The days no
  // answer brings keep their rows.
  run("INSERT INTO financial_reports (rrd_id, rr_dt, nm_id, doc_type_name, order_dt) "
      "VALUES (0, '2024-05-02', 7, 'Продажа', '2024-05-01T10:00:00'), (900, '2024-05-20', 5, '', '');"
      "INSERT INTO orders (date, nm_id) VALUES ('2024-05-01', 7);"
      "INSERT INTO orders_geo (date, nm_id, srid) VALUES ('2024-05-02', 0, '_noid_2024-05-02_0_0'), "
      "('2024-05-02', 0, '_noid_2024-05-02_0_1'), ('2024-05-20', 5, 'kept');");
  // Two equal lines, both without an id. Each is counted, so the class reports 2 and does not
  // merge them into one.
  auto line = report_line(0, "2024-05-02", 7, "2024-05-01T10:00:00");
  line.rrd_id.reset();
  put(wb_financial, R"({"date_from":"2024-05-01","date_to":"2024-05-07"})", report_body({line, line}));
  // The two orders lack their key in different ways: one has no srid at all and the other has an
  // empty text. Both count as rows without a key.
  auto order = geo_order("2024-05-02T10:00:00", "");
  order.srid.reset();
  put(wb_orders, wb_orders.params(time::CalendarDay{std::chrono::year{2024} / 5 / 2}),
      market::write_wb_orders_items({order, geo_order("2024-05-02T11:00:00", "")}));

  const auto report = materialize(R"({"classes":["financial_reports","orders_geo"]})");
  ASSERT_EQ(report.per_class.size(), 2u);
  // Both classes end with the same counters: two rows skipped, none inserted, and one stored day,
  // 2024-05-20, that no answer brought.
  for (const auto& stats : report.per_class) {
    EXPECT_TRUE(stats.errors.empty()) << raw::table_class_name(stats.table_class);
    EXPECT_EQ(stats.rows_without_key, 2u) << raw::table_class_name(stats.table_class);
    EXPECT_EQ(stats.rows_inserted, 0u) << raw::table_class_name(stats.table_class);
    EXPECT_EQ(stats.days_kept_no_answer, 1u) << raw::table_class_name(stats.table_class);
  }
  EXPECT_EQ(report.total_rows_without_key, 4u);
  EXPECT_EQ(rows("SELECT rrd_id, rr_dt FROM financial_reports"), std::vector<std::string>{"900|2024-05-20"});
  // No order is written, as both lines were skipped, but the order day of the deleted sale,
  // 2024-05-01, is still emptied. Otherwise an order would remain whose sale is gone.
  EXPECT_EQ(rows("SELECT date FROM orders"), std::vector<std::string>{});
  EXPECT_EQ(rows("SELECT date, srid FROM orders_geo"), std::vector<std::string>{"2024-05-20|kept"});
  std::vector<std::string> lines;
  for (const auto& event : harness_.events()) {
    // The payload of a log event is itself a JSON text, so it is decoded before it is compared.
    if (event.name == "app_log") lines.push_back(json::read<std::string>(event.payload, json::Use::stored_data).value());
  }
  ASSERT_EQ(lines.size(), 2u);
  // The skipped rows are told to the user once for the whole run, as the sum 2 + 2 over the two
  // classes, after the other log line.
  EXPECT_EQ(lines[1], "⚠️  Пересчёт из raw cache: 4 записи без ключа пропущено");
}

// One table of cases holds the same rule for nine classes: a stored day is replaced when an answer
// brings it and is kept when none does. The classes differ in the column that gives the day and in
// its form, a plain date, a local time or an instant with a zone, so each case seeds its rows in
// the form its own table uses.
TEST_F(MaterializeClassTest, EachClassReplacesTheDaysItsAnswersBringAndKeepsTheOthers) {
  const std::string_view instants = R"({"date_from":"2024-05-13T00:00:00Z","date_to":"2024-05-13T00:00:00Z"})";
  const std::string_view day = R"({"date":"2024-05-13"})";
  const struct {
    std::string_view table_class;
    std::string_view old_rows;  // one on the answer's day, one on the day before (the orders: between two)
    // A function and not a stored entry, so that the answer enters the index only in the round of
    // its own case.
    std::function<void()> put_answer;
    std::string_view sql;
    std::vector<std::string> rows;
  } cases[] = {
      {"orders_geo",
       "INSERT INTO orders_geo (date, nm_id, srid) VALUES ('2024-05-13', 5, 'old'), ('2024-05-12', 5, 'kept');",
       [&] { put(wb_orders, wb_orders.params(time::CalendarDay{std::chrono::year{2024} / 5 / 11}),
                 market::write_wb_orders_items({geo_order("2024-05-13T10:00:00", "new"),
                                                geo_order("2024-05-11T10:00:00", "earlier")})); },
       "SELECT date, srid FROM orders_geo ORDER BY date",
       {"2024-05-11|earlier", "2024-05-12|kept", "2024-05-13|new"}},
      {"campaign_stats",
       "INSERT INTO campaign_stats (date, advert_id, nm_id) VALUES ('2024-05-13', 9, 5), ('2024-05-12', 9, 5);",
       [&] { put(wb_campaigns, instants, market::write_campaign_stats({campaign(1, "2024-05-13", 7, 5)})); },
       "SELECT date, advert_id FROM campaign_stats ORDER BY date", {"2024-05-12|9", "2024-05-13|1"}},
      {"analytics",
       "INSERT INTO analytics (date, business_date, nm_id, metric, value) VALUES "
       "('2024-05-13', '2024-05-13', 5, 'OrderSum', 1), ('2024-05-12', '2024-05-12', 5, 'OrderSum', 1);",
       [&] { put(wb_analytics, day, funnel_body(7, 2, "2024-05-13T10:00:00Z")); },
       "SELECT business_date, nm_id, metric FROM analytics ORDER BY business_date",
       {"2024-05-12|5|OrderSum", "2024-05-13|7|OrderCount"}},
      {"stocks_products",
       "INSERT INTO stocks_products (date, nm_id) VALUES ('2024-05-13', 5), ('2024-05-12', 5);",
       [&] { put(wb_stocks, day, market::write_stock_product_data_list({stock_product(7, 4)})); },
       "SELECT date, nm_id FROM stocks_products ORDER BY date", {"2024-05-12|5", "2024-05-13|7"}},
      {"wb_penalties",
       "INSERT INTO wb_penalties (dim_id, nm_id, dt_bonus, penalty_amount, synced_at) VALUES "
       "(900, 5, '2024-05-13T08:00:00Z', 1, 's'), (901, 5, '2024-05-12T08:00:00Z', 1, 's');",
       [&] { put(wb_penalties, instants, market::write_wb_measurement_penalty_list({penalty(1, 7)})); },
       "SELECT dim_id, dt_bonus FROM wb_penalties ORDER BY dim_id",
       {"1|2024-05-13T10:00:00Z", "901|2024-05-12T08:00:00Z"}},
      {"wb_warehouse_measurements",
       "INSERT INTO wb_warehouse_measurements (dim_id, nm_id, dt, synced_at) VALUES "
       "(900, 5, '2024-05-13T08:00:00Z', 's'), (901, 5, '2024-05-12T08:00:00Z', 's');",
       [&] {
         put(wb_warehouse_measurements, instants, market::write_wb_warehouse_measurement_list({measurement(1, 7)}));
       },
       "SELECT dim_id, dt FROM wb_warehouse_measurements ORDER BY dim_id",
       {"1|2024-05-13T11:00:00Z", "901|2024-05-12T08:00:00Z"}},
      {"wb_deductions",
       "INSERT INTO wb_deductions (dt_bonus, nm_id, bonus_summ, synced_at) VALUES "
       "('2024-05-13T08:00:00', 5, 1, 's'), ('2024-05-12T08:00:00', 5, 1, 's');",
       [&] { put(wb_deductions, instants, market::write_wb_deduction_list({deduction(7, "2024-05-13T12:00:00")})); },
       "SELECT dt_bonus, nm_id FROM wb_deductions ORDER BY dt_bonus",
       {"2024-05-12T08:00:00|5", "2024-05-13T12:00:00|7"}},
      {"wb_goods_labeling",
       "INSERT INTO wb_goods_labeling (amount, date, nm_id, synced_at) VALUES "
       "(1, '2024-05-13T08:00:00', 5, 's'), (1, '2024-05-12T08:00:00', 5, 's');",
       [&] { put(wb_goods_labeling, R"({"date_from":"2024-05-13","date_to":"2024-05-13"})",
                 market::write_wb_goods_labeling_item_list({labeling_fine(8, "2024-05-13T13:00:00")})); },
       "SELECT date, nm_id FROM wb_goods_labeling ORDER BY date",
       {"2024-05-12T08:00:00|5", "2024-05-13T13:00:00|8"}},
      // A flagged order's week is known by its first day.
      {"wb_antifraud_orders",
       "INSERT INTO wb_antifraud_orders (nm_id, sum, date_from, date_to, synced_at) VALUES "
       "(5, 1, '2024-05-13', '2024-05-19', 's'), (5, 1, '2024-05-06', '2024-05-12', 's');",
       [&] {
         // This answer is stored with empty params, so the week it replaces, that of 2024-05-13,
         // can come only from its records. The week that starts on 2024-05-06 stays.
         put(wb_antifraud_details, "{}", market::write_wb_antifraud_order_list({antifraud_order(7, "2024-05-13")}));
       },
       "SELECT date_from, nm_id FROM wb_antifraud_orders ORDER BY date_from", {"2024-05-06|5", "2024-05-13|7"}},
  };
  for (const auto& c : cases) {
    run(c.old_rows);
    c.put_answer();
    const auto stats = only_class(materialize(fmt::format(R"({{"classes":["{}"]}})", c.table_class)));
    EXPECT_TRUE(stats.errors.empty()) << c.table_class;
    EXPECT_EQ(rows(c.sql), c.rows) << c.table_class;
    // In each case exactly one seeded day has no answer. For orders_geo the answer brings the 11th
    // and the 13th, and the 12th between them is counted as kept: the days brought are a set, not
    // a range from first to last.
    EXPECT_EQ(stats.days_kept_no_answer, 1u) << c.table_class;
    EXPECT_EQ(stats.days_kept_unread, 0u) << c.table_class;
    // Answers of this case must not be listed in the next one.
    run("DELETE FROM raw_index");
  }
}

// Supplies are updated by their id and not replaced by day, so supply 900, which no answer has,
// stays. For supply 41 the status and the creation date come from the answer, while the warehouse
// name and the notes survive, as the answer brings nothing for them.
TEST_F(MaterializeClassTest, SuppliesAreRenewedWithoutDeletingAny) {
  run("INSERT INTO supplies (wb_supply_id, status_id, create_date, warehouse_name, notes) VALUES "
      "(41, 5, '2024-04-01T00:00:00', 'Коледино', 'позвонить'), (900, 6, '2023-01-05', '', '');");
  put(wb_supplies, R"({"page":1})",
      market::write_wb_supplies({supply(41, 6, "2024-04-02T00:00:00"), supply(42, 6, "2024-04-03T00:00:00")}));
  const auto stats = only_class(materialize(R"({"classes":["supplies"]})"));
  // The counter takes in both the updated supply 41 and the new supply 42.
  EXPECT_EQ(stats.rows_inserted, 2u);
  EXPECT_EQ(rows("SELECT wb_supply_id, status_id, create_date, warehouse_name, notes FROM supplies "
                 "ORDER BY wb_supply_id"),
            (std::vector<std::string>{"41|6|2024-04-02T00:00:00|Коледино|позвонить", "42|6|2024-04-03T00:00:00||",
                                      "900|6|2023-01-05||"}));
  // There are no days to keep in this class, so the stored supply 900 is not counted as one.
  EXPECT_EQ(stats.days_kept_no_answer, 0u);
}

TEST_F(MaterializeClassTest, TheDaysOfAnswersThatDoNotReadKeepTheirRowsAndAreCounted) {
  // A day taken together: the 13th's stock answer does not read, so its funnel answer is not written
  // either; the 14th is replaced.
  run("INSERT INTO analytics (date, business_date, nm_id, metric, value) VALUES "
      "('2024-05-15', '2024-05-13', 5, 'StockCount', 3), ('2024-05-15', '2024-05-14', 5, 'StockCount', 3);");
  // The analytics class draws on two kinds of answer, funnel and stock, so a day can be half
  // readable. Writing only the funnel half of the 13th would delete the stored StockCount with
  // nothing to replace it.
  put(wb_analytics, R"({"date":"2024-05-13"})", funnel_body(7, 2, "2024-05-13T10:00:00Z"));
  const auto unread =
      put(wb_stocks, R"({"date":"2024-05-13"})", market::write_stock_product_data_list({stock_product(7, 4)}));
  remove_blob(unread);
  put(wb_analytics, R"({"date":"2024-05-14"})", funnel_body(7, 3, "2024-05-14T10:00:00Z"));
  const auto analytics = only_class(materialize(R"({"classes":["analytics"]})"));
  EXPECT_EQ(analytics.blobs_read, 2u);
  EXPECT_EQ(analytics.blobs_failed, 1u);
  ASSERT_EQ(analytics.errors.size(), 1u);
  EXPECT_TRUE(analytics.errors[0].starts_with("blob " + short_key(unread) + ": ")) << analytics.errors[0];
  // The seeded rows both have 2024-05-15 in date. That one of them stays and the other goes shows
  // that business_date decides the day.
  EXPECT_EQ(rows("SELECT business_date, nm_id, metric, value FROM analytics ORDER BY business_date"),
            (std::vector<std::string>{"2024-05-13|5|StockCount|3", "2024-05-14|7|OrderCount|3"}));
  EXPECT_EQ(analytics.days_kept_unread, 1u);
  EXPECT_EQ(analytics.days_kept_no_answer, 0u);

  // Report answers of two periods, one that does not read: its day keeps its line, the other
  // period's day is replaced, and a day of no period is kept for want of an answer.
  run("INSERT INTO financial_reports (rrd_id, rr_dt, nm_id) VALUES (900, '2024-05-02', 5), (901, '2024-05-09', 5), "
      "(902, '2023-01-05', 5);");
  remove_blob(put(wb_financial, R"({"date_from":"2024-05-01","date_to":"2024-05-07"})",
                  report_body({report_line(1, "2024-05-02", 7)})));
  put(wb_financial, R"({"date_from":"2024-05-08","date_to":"2024-05-14"})",
      report_body({report_line(3, "2024-05-09", 9)}));
  const auto finance = only_class(materialize(R"({"classes":["financial_reports"]})"));
  EXPECT_EQ(finance.blobs_failed, 1u);
  EXPECT_EQ(rows("SELECT rrd_id, rr_dt FROM financial_reports ORDER BY rrd_id"),
            (std::vector<std::string>{"3|2024-05-09", "900|2024-05-02", "902|2023-01-05"}));
  // Each kept day is counted under one cause: 2024-05-02 because its answer did not read,
  // 2023-01-05 because no period reaches it.
  EXPECT_EQ(finance.days_kept_unread, 1u);
  EXPECT_EQ(finance.days_kept_no_answer, 1u);
}

TEST_F(MaterializeClassTest, TheDaysAnAnswerThatDoesNotReadAskedForStayWhateverOtherAnswerHasThem) {
  // An older answer that reads has the 13th and the 14th; a newer one of the 13th does not read, and
  // it comes after the older (the oldest-first classes) or before it (the newest-first ones). An
  // answer that asked for no period asked for every day.
  const auto instants = [](std::string_view first, std::string_view last) {
    // Doubled braces are literal ones in the format, so the 13th and 14th give
    // {"date_from":"2024-05-13T00:00:00Z","date_to":"2024-05-14T00:00:00Z"}.
    return fmt::format(R"({{"date_from":"{}T00:00:00Z","date_to":"{}T00:00:00Z"}})", first, last);
  };
  const struct {
    std::string_view table_class;
    std::string_view old_rows;
    std::function<void()> put_read;
    // Returns the entry, since the loop needs its hash to remove the body after storing it.
    std::function<vault::RawIndexEntry()> put_unread;
    std::string_view sql;
    std::vector<std::string> rows;
    // The protected days that hold stored rows, in ascending order and joined by a comma and a
    // space.
    std::optional<std::string> kept_unread_days;
    std::uint64_t days_kept_unread;
  } cases[] = {
      {"campaign_stats",
       "INSERT INTO campaign_stats (date, advert_id, nm_id) VALUES ('2024-05-13', 9, 5), ('2024-05-12', 9, 5);",
       [&] {
         put(wb_campaigns, instants("2024-05-13", "2024-05-14"),
             market::write_campaign_stats({campaign(1, "2024-05-13", 7, 5), campaign(1, "2024-05-14", 7, 5)}));
       },
       [&] {
         return put(wb_campaigns, instants("2024-05-13", "2024-05-13"),
                    market::write_campaign_stats({campaign(2, "2024-05-13", 7, 5)}));
       },
       "SELECT date, advert_id FROM campaign_stats ORDER BY date", {"2024-05-12|9", "2024-05-13|9", "2024-05-14|1"},
       "2024-05-13", 1},
      {"wb_deductions",
       "INSERT INTO wb_deductions (dt_bonus, nm_id, bonus_summ, synced_at) VALUES "
       "('2024-05-13T08:00:00', 5, 1, 's'), ('2024-05-12T08:00:00', 5, 1, 's');",
       [&] {
         put(wb_deductions, instants("2024-05-13", "2024-05-14"),
             market::write_wb_deduction_list(
                 {deduction(7, "2024-05-13T12:00:00"), deduction(7, "2024-05-14T12:00:00")}));
       },
       [&] {
         return put(wb_deductions, instants("2024-05-13", "2024-05-13"),
                    market::write_wb_deduction_list({deduction(8, "2024-05-13T12:00:00")}));
       },
       "SELECT dt_bonus, nm_id FROM wb_deductions ORDER BY dt_bonus",
       {"2024-05-12T08:00:00|5", "2024-05-13T08:00:00|5", "2024-05-14T12:00:00|7"}, "2024-05-13", 1},
      {"wb_antifraud_orders",
       "INSERT INTO wb_antifraud_orders (nm_id, sum, date_from, date_to, synced_at) VALUES "
       "(5, 1, '2024-05-13', '2024-05-19', 's'), (5, 1, '2024-05-06', '2024-05-12', 's');",
       [&] {
         put(wb_antifraud_details, "{}", market::write_wb_antifraud_order_list({antifraud_order(7, "2024-05-13")}));
       },
       [&] {
         // With no period in the params, each stored week is protected, even 2024-05-13, which the
         // older answer brings. The result is two kept weeks and nothing written. The week of
         // 2024-05-20, known only to the unread body, is not in the list, as it has no stored row.
         return put(wb_antifraud_details, "{}",
                    market::write_wb_antifraud_order_list({antifraud_order(8, "2024-05-20")}));
       },
       "SELECT date_from, nm_id FROM wb_antifraud_orders ORDER BY date_from", {"2024-05-06|5", "2024-05-13|5"},
       "2024-05-06, 2024-05-13", 2},
  };
  for (const auto& c : cases) {
    run(c.old_rows);
    c.put_read();
    // Makes the unread answer the newer one, which the test needs to cover both reading orders.
    clock_.advance(1s);
    remove_blob(c.put_unread());
    const auto report = materialize(fmt::format(R"({{"classes":["{}"]}})", c.table_class));
    const auto stats = only_class(report);
    EXPECT_EQ(stats.blobs_read, 1u) << c.table_class;
    EXPECT_EQ(stats.blobs_failed, 1u) << c.table_class;
    EXPECT_EQ(stats.errors.size(), 1u) << c.table_class;
    // In the campaign case the 13th keeps advert 9 although a readable answer has advert 1 for it,
    // and the 14th of that same answer is written. Protection works by day and does not reject the
    // answer as a whole.
    EXPECT_EQ(rows(c.sql), c.rows) << c.table_class;
    EXPECT_EQ(stats.kept_unread_days, c.kept_unread_days) << c.table_class;
    EXPECT_EQ(stats.days_kept_unread, c.days_kept_unread) << c.table_class;
    EXPECT_EQ(report.total_days_kept_unread, stats.days_kept_unread) << c.table_class;
    run("DELETE FROM raw_index");
  }
}

// Supply 41 is on both pages with different states. The later answer decides, so its status is 6
// and its date 2024-04-02, whichever page number it has.
TEST_F(MaterializeClassTest, TheNewerAnswerOfOneSupplyWins) {
  put(wb_supplies, R"({"page":1})", market::write_wb_supplies({supply(41, 5, "2024-04-01T00:00:00")}));
  clock_.advance(1s);
  put(wb_supplies, R"({"page":2})",
      market::write_wb_supplies({supply(41, 6, "2024-04-02T00:00:00"), supply(42, 6, "2024-04-03T00:00:00")}));
  const auto stats = only_class(materialize(R"({"classes":["supplies"]})"));
  EXPECT_EQ(stats.blobs_read, 2u);
  // Three records were read but two supplies written: the counter follows the distinct ids.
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
  // Sets a known fetch time on the stored entries, after they are put and before the run reads
  // them. The exact text, with its milliseconds and zone, must arrive in synced_at, which shows
  // that the column holds the time of the fetch and not the time of the run.
  run("UPDATE raw_index SET fetched_at = '2024-05-14T08:00:00.123+00:00'");
  const auto report = materialize(R"({"classes":["wb_penalties","wb_antifraud_orders","wb_deductions"]})");
  ASSERT_EQ(report.per_class.size(), 3u);
  EXPECT_EQ(report.per_class[0].rows_inserted, 2u);
  // Both penalties came in one answer and so share one hash, which leads from a row back to the
  // body it was read from.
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
  // The flag alone would not show that the recomputation wrote anything, so the table is looked at
  // as well.
  EXPECT_GT(db::test::integer(*state_->db, "SELECT COUNT(*) FROM normalized_metrics WHERE source = 'fin_report'"), 0);

  run("DELETE FROM financial_reports WHERE rrd_id IN (1, 2)");
  const auto without = materialize(R"({"classes":["supplies"]})");
  EXPECT_FALSE(without.normalized_metrics_recomputed);
  EXPECT_FALSE(without.normalized_metrics_date_range);
  EXPECT_FALSE(without.normalized_metrics_recompute_error);
}

}  // namespace
}  // namespace quillon::app::test
