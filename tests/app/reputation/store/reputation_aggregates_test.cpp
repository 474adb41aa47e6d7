// The review aggregates and the sales per product: rounding, the answered and 24-hour counts, the
// per-product order, days, which realization lines count, and the sales of a day at a time against
// the whole period's one read.

#include "app/reputation/store/reputation_aggregates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "app/reputation/mapper.h"
#include "app/reputation/store/reputation_store.h"
#include "core/json/json.h"
#include "tests/app/db/store_test_support.h"
#include "tests/app/reputation/reputation_test_support.h"

namespace quillon::reputation::test {
namespace {

using reputation::test::review;

// Checks the review aggregates and the per-product sales against rows whose totals can be worked
// out by hand. A test stores reviews, or inserts report lines by SQL, and then compares the
// results, often as written JSON so that field order, rounding and nulls are checked too. Rows of
// another seller or outside the period are mixed in to show that they are left out. The last test
// compares the sales with a plain query over the same table, for many generated lines and odd
// periods.
class ReputationAggregates : public db::test::StoreTest {
 protected:
  // A fatal assertion needs a function returning void, and it ends only this helper, not the test
  // that called it.
  void store(const std::vector<WbReviewRow>& rows) { ASSERT_EQ(upsert_wb_reviews(db(), rows), rows.size()); }
  std::string summary(const std::string& from, const std::string& to) {
    return json::write(aggregate_wb_reviews_summary(db(), 1, from, to).value()).value();
  }
  // The error is read only when the expectation fails, since the streamed message is evaluated
  // just in that case; a result holding a value has no error to read.
  template <class T>
  std::string written(const std::expected<T, sqlite::Error>& result) {
    EXPECT_TRUE(result.has_value()) << result.error().message;
    return result ? json::write(*result).value() : std::string();
  }
};

// The answer's state and its date are set apart, so a review can be answered and yet have no
// usable answer date.
WbReviewRow answered(std::string id, std::string created, std::int32_t rating, std::optional<std::string> at,
                     std::string state = "wbRu") {
  WbReviewRow row = review(std::move(id), std::move(created), rating, std::move(state));
  row.answer_create_date = std::move(at);
  return row;
}

// All these reviews share one creation stamp, so the order of products can come only from their
// counts and ratings.
WbReviewRow of_product(std::string id, std::int64_t nm_id, std::int32_t rating, std::optional<std::string> state,
                       std::optional<std::string> name = std::nullopt) {
  WbReviewRow row = review(std::move(id), "2024-05-01T10:00:00Z", rating, std::move(state));
  row.nm_id = nm_id;
  row.product_name = std::move(name);
  return row;
}

TEST_F(ReputationAggregates, TheSummaryRoundsAndCountsAnswersWithinADay) {
  EXPECT_EQ(summary("2024-01-01", "2024-12-31"),
            R"({"avg_rating":0.0,"total":0,"by_rating":[0,0,0,0,0],"answered":0,"unanswered":0,)"
            R"("response_rate_pct":0.0,"sla_24h_pct":0.0})");
  // Of the answered a to d only "a" meets the limit, at exactly 24 hours; "c" is one second late,
  // "b" has no answer date and the date of "d" cannot be read as one.
  store({answered("a", "2024-05-01T10:00:00Z", 5, "2024-05-02T10:00:00Z"),
         answered("b", "2024-05-01T10:00:00Z", 5, std::nullopt),
         answered("c", "2024-05-01T10:00:00Z", 4, "2024-05-02T10:00:01Z"),
         answered("d", "2024-05-01T10:00:00+03:00", 4, "soon", ""),
         review("e", "2024-05-02T00:00:00Z", 4), review("f", "2024-05-03T00:00:00Z", 4),
         review("g", "2024-05-04T00:00:00Z", 4, "none"), review("h", "2024-05-05T00:00:00Z", 3),
         review("other seller", "2024-05-05T00:00:00Z", 1, std::nullopt, 2),
         review("i", "2024-06-01T00:00:00Z", 6), review("j", "2024-06-02T00:00:00Z", 1)});
  // The eight ratings of May add up to 33, and 33 / 8 = 4.125 is rounded to 4.13. The state "none"
  // leaves "g" unanswered. The 24-hour share is taken of the answered reviews, 1 of 4, and not of
  // all eight.
  EXPECT_EQ(summary("2024-05-01", "2024-05-31"),
            R"({"avg_rating":4.13,"total":8,"by_rating":[0,0,1,5,2],"answered":4,"unanswered":4,)"
            R"("response_rate_pct":50.0,"sla_24h_pct":25.0})");
  // The rating 6 of "i" falls in none of the five buckets but still counts in the total and the
  // average: (6 + 1) / 2 = 3.5.
  EXPECT_EQ(summary("2024-06-01", "2024-06-30"),
            R"({"avg_rating":3.5,"total":2,"by_rating":[1,0,0,0,0],"answered":0,"unanswered":2,)"
            R"("response_rate_pct":0.0,"sla_24h_pct":0.0})");
  // A bare day as the upper bound leaves that day's reviews out.
  EXPECT_EQ(aggregate_wb_reviews_summary(db(), 1, "2024-05-01", "2024-05-05")->total, 7);
}

TEST_F(ReputationAggregates, ProductsComeMostReviewedFirstThenLowerAverage) {
  std::vector<WbReviewRow> rows{of_product("a1", 1, 5, std::nullopt), of_product("a2", 1, 4, "wbRu", "Б"),
                                of_product("a3", 1, 4, "wbRu", "А")};
  // Product 2 has one review with the state "none", so 7 of 8 are answered, 87.5 percent.
  for (int i = 0; i < 8; ++i) rows.push_back(of_product("b" + std::to_string(i), 2, 5, i == 0 ? "none" : "wbRu"));
  store(rows);
  // Product 1 averages 13 / 3 = 4.33 with 2 of 3 answered, 66.7 percent. Its first review has no
  // name, yet the product gets one from the others; product 2 has no name at all and gives null.
  EXPECT_EQ(written(aggregate_wb_reviews_abc(db(), 1, "2024-01-01", "2024-12-31")),
            R"([{"nm_id":2,"product_name":null,"avg_rating":5.0,"count_total":8,"count_unanswered":1,)"
            R"("response_rate_pct":87.5},)"
            R"({"nm_id":1,"product_name":"Б","avg_rating":4.33,"count_total":3,"count_unanswered":1,)"
            R"("response_rate_pct":66.7}])");

  // Ten reviews each: the lower average (4.3 against 4.4) comes first.
  std::vector<WbReviewRow> tied;
  // Product 10 gets four fives and six fours, 44 / 10 = 4.4; product 11 gets three fives and seven
  // fours, 43 / 10 = 4.3.
  for (int i = 0; i < 10; ++i) {
    tied.push_back(of_product("x" + std::to_string(i), 10, i < 4 ? 5 : 4, "wbRu"));
    tied.push_back(of_product("y" + std::to_string(i), 11, i < 3 ? 5 : 4, "wbRu"));
  }
  store(tied);
  const auto abc = aggregate_wb_reviews_abc(db(), 1, "2024-01-01", "2024-12-31").value();
  ASSERT_EQ(abc.size(), 4u);
  // Ten reviews put both ahead of product 2 with its eight. The higher number comes first here, so
  // an order by product number could not pass.
  EXPECT_EQ(abc[0].nm_id, 11);
  EXPECT_EQ(abc[1].nm_id, 10);
  EXPECT_EQ(abc[0].avg_rating, 4.3);
}

TEST_F(ReputationAggregates, TheTrendHasOnePointPerDayOldestFirst) {
  // "b" is an instant of 1 May in UTC but is written as 2 May, and it counts on the day written.
  store({review("a", "2024-05-02T23:59:59Z", 5), review("b", "2024-05-02T00:00:01+03:00", 4),
         review("c", "2024-05-01T12:00:00Z", 1), review("d", "2024-05-01T13:00:00Z", 2),
         review("e", "2024-05-01T14:00:00Z", 2)});
  // The first day averages (1 + 2 + 2) / 3 = 1.67. 3 May lies in the period but has no reviews, so
  // it gets no point instead of a zero one.
  EXPECT_EQ(written(aggregate_wb_reviews_trend(db(), 1, "2024-05-01", "2024-05-03")),
            R"([{"date":"2024-05-01","avg_rating":1.67,"count":3},{"date":"2024-05-02","avg_rating":4.5,"count":2}])");
}

TEST_F(ReputationAggregates, AReviewLandsOnTheDayItIsWrittenWithHoweverItIsSpelled) {
  // The marketplace's spellings of one instant on the 14th, and an instant of the 15th written with
  // its offset (the 14th in UTC), through the mapping.
  std::vector<WbReviewRow> rows;
  // The lowercase letters and the nine-digit fraction must not move a review out of its day when
  // the bounds are full stamps.
  for (const char* stamp : {"2024-05-14t21:30:00z", "2024-05-14T21:30:00.123456789Z", "2024-05-14T21:30:00Z",
                            "2024-05-15T00:30:00+03:00"}) {
    market::WBFeedback feedback;
    feedback.id = "r" + std::to_string(rows.size());
    feedback.createdDate = stamp;
    feedback.productValuation = 4;
    // This answer comes 22 hours 30 minutes after the instant that all four stamps name, so it is
    // within the day for each of them.
    feedback.answer = market::WBFeedbackAnswer{.text = "a", .state = "wbRu", .createDate = "2024-05-15t20:00:00z"};
    rows.push_back(map_feedback_to_review(feedback, "2024-06-01T00:00:00Z", std::nullopt, 1));
  }
  store(rows);
  EXPECT_EQ(written(aggregate_wb_reviews_trend(db(), 1, "2024-05-14T00:00:00Z", "2024-05-15T23:59:59Z")),
            R"([{"date":"2024-05-14","avg_rating":4.0,"count":3},{"date":"2024-05-15","avg_rating":4.0,"count":1}])");
  // The interface's bounds are the first and the last second of the days.
  const auto fourteenth = aggregate_wb_reviews_summary(db(), 1, "2024-05-14T00:00:00Z", "2024-05-14T23:59:59Z");
  EXPECT_EQ(fourteenth.value().total, 3);
  EXPECT_EQ(fourteenth.value().sla_24h_pct, 100.0);  // answered within a day, each
  EXPECT_EQ(aggregate_wb_reviews_summary(db(), 1, "2024-05-15T00:00:00Z", "2024-05-15T23:59:59Z").value().total, 1);
  ReviewConditions fifteenth;
  fifteenth.date_from = "2024-05-15T00:00:00Z";
  fifteenth.date_to = "2024-05-15T23:59:59Z";
  // The list has to pick the same review for the 15th as the summary counts, and it gives the
  // stamp back with its offset.
  const auto listed = list_wb_reviews(db(), 1, fifteenth, {.limit = 50});
  ASSERT_TRUE(listed.has_value()) << listed.error().message;
  ASSERT_EQ(listed->size(), 1u);
  EXPECT_EQ(listed->front().created_date, "2024-05-15T00:30:00+03:00");
}

TEST_F(ReputationAggregates, AReviewWithoutARatingCountsInNoAverage) {
  // "u" came without a valuation: stored with 0, it has no rating.
  store({review("a", "2024-05-01T10:00:00Z", 4), review("u", "2024-05-01T11:00:00Z", 0),
         review("v", "2024-05-02T11:00:00Z", 0)});
  // The two unrated reviews still count in the total and as unanswered, but the average stays that
  // of "a" alone and no bucket takes them.
  EXPECT_EQ(summary("2024-05-01", "2024-05-31"),
            R"({"avg_rating":4.0,"total":3,"by_rating":[0,0,0,1,0],"answered":0,"unanswered":3,)"
            R"("response_rate_pct":0.0,"sla_24h_pct":0.0})");
  // 2 May holds only the unrated "v", so there is nothing to average and the day has no point.
  EXPECT_EQ(written(aggregate_wb_reviews_trend(db(), 1, "2024-05-01", "2024-05-03")),
            R"([{"date":"2024-05-01","avg_rating":4.0,"count":1}])");
  const auto products = aggregate_wb_reviews_abc(db(), 1, "2024-05-01", "2024-05-03").value();
  ASSERT_EQ(products.size(), 1u);
  EXPECT_EQ(products[0].avg_rating, 4.0);
  EXPECT_EQ(products[0].count_total, 3);
  // The count beside the overall average takes in unrated reviews, 3 here, whereas the per-product
  // count below takes only the rated one.
  EXPECT_EQ(compute_wb_reviews_avg(db(), 1).value(), (std::pair<double, std::int64_t>{4.0, 3}));
  const auto averages = nm_avg_rating_since(db(), 1, "2024-05-01", "2024-05-03").value();
  ASSERT_EQ(averages.size(), 1u);
  EXPECT_EQ(averages[0].review_count, 1);
  ReviewConditions low;
  // A stored 0 is below the upper limit of 3, yet it must not pass for a low rating.
  low.rating_max = 3;
  EXPECT_TRUE(list_wb_reviews(db(), 1, low, {.limit = 50}).value().empty());
}

TEST_F(ReputationAggregates, PerProductAveragesInsightsAndTheOverallAverage) {
  // With no reviews the result is a pair of zeros, not an error from dividing by nothing.
  EXPECT_EQ(compute_wb_reviews_avg(db(), 1).value(), (std::pair<double, std::int64_t>{0.0, 0}));
  WbReviewRow with_texts = of_product("a", 1, 5, std::nullopt, "n");
  with_texts.text = "t";
  with_texts.cons = "c";
  with_texts.bables_json = R"(["x"])";
  store({with_texts, of_product("b", 1, 4, std::nullopt), of_product("c", 1, 4, std::nullopt),
         review("old", "2023-01-01", 1)});
  // The review of 2023 belongs to another product and lies before the period, so only product 1
  // remains, with 13 / 3 = 4.33.
  const auto averages = nm_avg_rating_since(db(), 1, "2024-01-01", "2024-12-31").value();
  ASSERT_EQ(averages.size(), 1u);
  EXPECT_EQ(averages[0].avg_rating, 4.33);
  EXPECT_EQ(averages[0].review_count, 3);
  const auto overall = compute_wb_reviews_avg(db(), 1).value();
  // The overall average has no period, so the review of 2023 joins in: (5 + 4 + 4 + 1) / 4 = 3.5.
  EXPECT_DOUBLE_EQ(overall.first, 14.0 / 4.0);
  EXPECT_EQ(overall.second, 4);

  const auto insights = get_reviews_for_insights(db(), 1, "2024-01-01", "2024-12-31").value();
  ASSERT_EQ(insights.size(), 3u);
  // The review is found by its text, so the test does not depend on the order of the rows.
  const auto first = std::find_if(insights.begin(), insights.end(), [](const auto& row) { return row.text; });
  ASSERT_NE(first, insights.end());
  // The bables column is stored text, so its JSON comes out as an escaped string and not as a
  // nested array.
  EXPECT_EQ(json::write(*first).value(),
            R"({"rating":5,"nm_id":1,"product_name":"n","subject_name":null,"order_status":null,)"
            R"("matching_size":null,"bables_json":"[\"x\"]","text":"t","cons":"c","photo_links_json":null})");
}

TEST_F(ReputationAggregates, SalesCountOnlyMainReportLinesOfThePeriodsDays) {
  run("INSERT INTO financial_reports (rrd_id, seller_id, report_type, nm_id, rr_dt, doc_type_name, quantity, "
      "ppvz_for_pay) VALUES "
      "(1, 1, 1, 7, '2024-05-01', 'Продажа', 2, 100.125), (2, 1, 1, 7, '2024-05-31T23:00:00', 'Продажа', 1, 50), "
      "(3, 1, 1, 7, '2024-05-10', 'Возврат', 1, -40), (4, 1, 1, 7, '2024-05-10', 'Логистика', 5, -10), "
      "(5, 1, 2, 7, '2024-05-10', 'Продажа', 9, 900), (6, 1, 1, 0, '2024-05-10', 'Продажа', 9, 900), "
      "(7, 2, 1, 7, '2024-05-10', 'Продажа', 9, 900), (8, 1, 1, 7, '2024-06-01', 'Продажа', 9, 900), "
      "(9, 1, 1, 8, '2024-05-20', 'Возврат', 3, -30), (10, 1, 1, 9, '2024-04-30', 'Продажа', 1, 1)");
  // The upper bound names midnight, yet the line of 23:00 on the 31st counts: only the day part of
  // a bound matters.
  auto sales = get_sku_sales(db(), 1, "2024-05-01T00:00:00", "2024-05-31T00:00:00").value();
  std::sort(sales.begin(), sales.end(), [](const auto& a, const auto& b) { return a.nm_id < b.nm_id; });
  // Revenue is 100.125 + 50 = 150.125, written as 150.13; the return's -40 is not taken off.
  // Product 8 had only returns and is still listed, with zero revenue.
  EXPECT_EQ(json::write(sales).value(),
            R"([{"nm_id":7,"revenue":150.13,"qty_sold":3,"qty_returned":1},)"
            R"({"nm_id":8,"revenue":0.0,"qty_sold":0,"qty_returned":3}])");
}

// The sales as the whole period's one read answered them before the days were read one by one,
// kept as the oracle.
std::vector<SkuSalesRow> sales_of_whole_period(db::Database& database, const std::string& from, const std::string& to) {
  // Days are compared as the first ten characters of the text, so a stamp that is no day still has
  // a place in the order. The day-by-day read has to agree even there.
  return database
      .with_connection([&](sqlite::Connection& connection) {
        return connection.query_rows(
            "SELECT nm_id, SUM(CASE WHEN doc_type_name = 'Продажа' THEN ppvz_for_pay ELSE 0 END) AS revenue, "
            "SUM(CASE WHEN doc_type_name = 'Продажа' THEN quantity ELSE 0 END) AS qty_sold, "
            "SUM(CASE WHEN doc_type_name = 'Возврат' THEN quantity ELSE 0 END) AS qty_returned "
            "FROM financial_reports WHERE seller_id = ?1 AND report_type = 1 AND nm_id > 0 "
            "AND substr(rr_dt, 1, 10) >= substr(?2, 1, 10) AND substr(rr_dt, 1, 10) <= substr(?3, 1, 10) "
            "GROUP BY nm_id ORDER BY nm_id",
            {std::int64_t{1}, from, to}, map_sku_sales_row);
      })
      .value();
}

TEST_F(ReputationAggregates, TheSalesOfADayAtATimeAreThoseOfTheWholePeriodsOneRead) {
  // 3,000 lines of 40 products over May and June 2024 in four spellings of the stamp, among them
  // lines of other sellers, reports, products and kinds and stamps that are no day. Amounts are in
  // kopecks, as the report gives them: sums in another order then round to the same kopeck.
  const char* kinds[] = {"Продажа", "Возврат", "Логистика", "Продажа", ""};
  const char* times[] = {"", "T10:00:00", " 23:59:59", "T23:59:59Z"};
  for (int i = 0; i < 3000; ++i) {
    // Every 97th line gets a stamp that is no day. The rest spread over days 1 to 30 of both
    // months: i = 1 gives 2024-05-02T10:00:00, a return of 2 pieces of product 1 for 10.40.
    const std::string stamp =
        i % 97 == 0 ? (i % 2 ? "" : "x") : fmt::format("2024-{:02}-{:02}{}", 5 + (i / 31) % 2, 1 + i % 30, times[i % 4]);
    run(fmt::format("INSERT INTO financial_reports (rrd_id, seller_id, report_type, nm_id, rr_dt, doc_type_name, "
                    "quantity, ppvz_for_pay) VALUES ({}, {}, {}, {}, '{}', '{}', {}, {})",
                    i + 1, i % 53 == 0 ? 2 : 1, i % 41 == 0 ? 2 : 1, i % 37 == 0 ? 0 : i % 40, stamp, kinds[i % 5],
                    1 + i % 3, 10.07 * (i % 17) + 0.33));
  }
  // Besides ordinary periods there are a single day, a reversed period that must give nothing, and
  // bounds that are no days: "x" to "y" takes in the lines stamped "x", and so does an upper bound
  // of "zz".
  const std::pair<std::string, std::string> periods[] = {
      {"2024-05-01T00:00:00Z", "2024-05-31T23:59:59Z"}, {"2024-04-15", "2024-06-30"}, {"2020-01-01", "2030-12-31"},
      {"2024-05-10", "2024-05-10T23:59:59Z"},            {"2024-05-20", "2024-05-10"}, {"x", "y"},
      {"2024-05-01", "zz"},                              {"", "2024-06-01"},
  };
  for (const auto& [from, to] : periods) {
    auto sales = get_sku_sales(db(), 1, from, to);
    ASSERT_TRUE(sales) << sales.error().message;
    // Neither side is sorted here, so the order by product number that the oracle's query sets
    // must match as well.
    EXPECT_EQ(written(sales), json::write(sales_of_whole_period(db(), from, to)).value()) << from << " " << to;
  }
}

}  // namespace
}  // namespace quillon::reputation::test
