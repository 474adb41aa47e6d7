// The metric rows written and deleted with the sums kept of them: every cut equals the GROUP BY of
// the rows after upserts, replacements, deletions of one source, failures and changes left
// uncommitted, and nothing is kept while the sums are not.

#include "app/analytics/store/metric_sums/rows_change.h"

#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "app/analytics/store/metric_sums/sums_state.h"
#include "app/analytics/store/normalized_metrics.h"
#include "tests/app/analytics/analytics_store_support.h"
#include "tests/app/support/kept_metric_sums.h"

namespace quillon::analytics::test {
namespace {

using Rows = std::vector<NormalizedMetricRow>;
using app::test::expect_kept_sums_match;

// The weighted means pair a weight with a value of the same date and product: revenue weighs both
// margin and drr, order_revenue weighs drr. Changing a single row of drr can therefore touch two
// weighted cells, and changing revenue can too.
constexpr const char* revenue = "выкупы_руб";
constexpr const char* order_revenue = "заказы_руб";
constexpr const char* margin = "маржинальность_валовая_(без рекламы)_pct";
constexpr const char* drr = "drr_к_заказам_pct";

// The default source matters to the tests below: an erase limited to "fin_report" takes the rows
// that name no source here and leaves those given "api".
NormalizedMetricRow metric(std::string date, std::int64_t product, std::string key, double value,
                           std::string source = "fin_report") {
  return {std::move(date), product, "Товар", std::move(key), value, "руб", std::move(source)};
}

// Tests reach the class under test by two ways: insert_normalized_metric for plain upserts, and
// change() where deletions, replacements or several steps must share one commit.
class MetricRowsChangeTest : public AnalyticsStoreTest {
 protected:
  // Runs `steps` on a change and commits it.
  template <class Steps>
  void change(Steps&& steps) {
    // A failure of begin or commit comes back through with_connection and fails the test in the
    // outer ok(); a failure inside `steps` has to be checked by the steps themselves, since their
    // result is not looked at here.
    ok(db().with_connection([&](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
      auto opened = MetricRowsChange::begin(connection);
      if (!opened) return std::unexpected(opened.error());
      steps(*opened);
      // Without this call the rows and the sums both stay as they were, so it has to come after
      // the last step.
      return opened->commit();
    }));
  }

  // Two months, the account beside two products, the weighted means' metrics on some days.
  Rows stored() {
    // A pair counts only where its weight is above 0 and its value is not 0. Product 7 on
    // 2024-03-30 gives margin a part of 1000 * 20.5 = 20500; on 2024-03-31 its revenue of -50
    // gives none, and neither does product 9's margin of 0. Tests count on 12 rows in all, four of
    // them on 2024-03-30, where only order_revenue comes from "api".
    return {metric("2024-03-30", 7, revenue, 1000), metric("2024-03-30", 7, margin, 20.5),
            metric("2024-03-30", 7, order_revenue, 1500, "api"), metric("2024-03-30", 7, drr, 4),
            metric("2024-03-31", 7, revenue, -50), metric("2024-03-31", 7, margin, 10),
            metric("2024-03-31", 9, revenue, 300.25), metric("2024-03-31", 9, margin, 0),
            metric("2024-04-01", 9, revenue, 700), metric("2024-04-01", 9, drr, 2.5),
            metric("2024-04-01", 0, "хранение_руб", 99.99), metric("2024-04-02", 7, "заказы_шт", 3, "api")};
  }
};

TEST_F(MetricRowsChangeTest, UpsertsKeepEveryCutAsTheRowsSumIt) {
  ok(insert_normalized_metric(db(), stored()));
  expect_kept_sums_match(db());

  // Replaced values, a new product-day, a weight that falls to 0 and the same key twice in a batch.
  ok(insert_normalized_metric(db(), Rows{metric("2024-03-30", 7, revenue, 0), metric("2024-03-31", 9, margin, 12),
                                         metric("2024-04-02", 9, revenue, 10), metric("2024-04-02", 9, margin, 5),
                                         metric("2024-04-02", 9, margin, 6), metric("2024-04-01", 0, "хранение_руб", 1)}));
  expect_kept_sums_match(db());
  // The later of the two margins wins, so the cell holds 10 * 6 = 60 over a weight of 10 from one
  // product-day; counting both would give 110, 20 and 2.
  EXPECT_EQ(rows("SELECT weighted_total, weight_total, rows FROM weighted_day_sums "
                 "WHERE date = '2024-04-02' AND value_metric = 'маржинальность_валовая_(без рекламы)_pct'"),
            std::vector<std::string>{"60|10|1"});
}

TEST_F(MetricRowsChangeTest, ErasingOneSourceLeavesThePartsOfTheRowsThatStay) {
  ok(insert_normalized_metric(db(), stored()));
  change([](MetricRowsChange& rows) {
    // The drr row of 2024-03-30 goes while its order_revenue, from "api", stays: a weighted part
    // must vanish when only one half of its pair is deleted.
    ok(rows.erase({.date_from = "2024-03-30", .date_to = "2024-04-01", .product = 7, .source = "fin_report"}));
  });
  expect_kept_sums_match(db());
  EXPECT_EQ(rows("SELECT metric FROM normalized_metrics WHERE product_id = 7 ORDER BY date"),
            (std::vector<std::string>{order_revenue, "заказы_шт"}));

  // With product and source left unset the erase takes all rows of the days. Only the
  // order_revenue of 2024-03-30 survives, so the cells of April have to go altogether.
  change([](MetricRowsChange& rows) { ok(rows.erase({.date_from = "2024-03-31", .date_to = "2024-04-30"})); });
  expect_kept_sums_match(db());
}

TEST_F(MetricRowsChangeTest, ADeletionAndAnUpsertOfOneChangeKeepWhatTheyLeaveTogether) {
  ok(insert_normalized_metric(db(), stored()));
  change([](MetricRowsChange& rows) {
    // The steps overlap on purpose. The upsert puts back revenue and drr but not margin, and the
    // new drr of 1 must meet both the new revenue (2000 * 1) and the untouched "api" order_revenue
    // (1500 * 1), so sums worked out from the rows as they stood before the change would be wrong.
    ok(rows.erase({.date_from = "2024-03-30", .date_to = "2024-03-30", .product = 7, .source = "fin_report"}));
    ok(rows.upsert(Rows{metric("2024-03-30", 7, revenue, 2000), metric("2024-03-30", 7, drr, 1)}));
    ok(rows.erase({.date_from = "2024-04-01", .date_to = "2024-04-01", .source = "fin_report"}));
  });
  expect_kept_sums_match(db());
}

TEST_F(MetricRowsChangeTest, AReplacedSelectionLeavesWhatADeletionThenAnUpsertLeave) {
  // A day written in place (the sums kept, one day), and the deletion then the upsert (two days; the
  // sums not kept, last): a row written again, rows left out, a new row, a row of another source
  // taken over.
  struct Case {
    const char* name;
    const char* date_from;
    bool kept;
    // The earlier day starts with four rows, three of them from "fin_report". A selection from
    // 2024-03-31 leaves all four; one from 2024-03-30 deletes the three and writes none back,
    // leaving 1.
    std::int64_t first_day_rows_left;
  };
  for (const Case& each : {Case{"in place", "2024-03-31", true, 4}, Case{"two days", "2024-03-30", true, 1},
                           Case{"sums not kept", "2024-03-31", false, 4}}) {
    SCOPED_TRACE(each.name);
    // The cases share one database, so each begins by emptying it. Dates compare as text, and
    // "0000" to "9999" spans the dates used here.
    change([](MetricRowsChange& rows) { ok(rows.erase({.date_from = "0000", .date_to = "9999"})); });
    Rows first = stored();
    // This row has the date, product and metric of one that the replacement writes, but another
    // source. The selection does not cover it, so it is the upsert's key that has to overwrite it.
    first.push_back(metric("2024-03-31", 9, order_revenue, 800, "api"));
    ok(insert_normalized_metric(db(), first));
    // Removing the state row is what makes the sums count as not kept. The loop does not restore
    // it, which is why this case must stay last.
    if (!each.kept) run("DELETE FROM metric_sums_state");
    change([&](MetricRowsChange& rows) {
      // Product 7's revenue is written again, its margin and product 9's revenue and margin are
      // left out and must go, drr is new, and order_revenue passes from "api" to "fin_report".
      ok(rows.replace({.date_from = each.date_from, .date_to = "2024-03-31", .source = "fin_report"},
                      Rows{metric("2024-03-31", 7, revenue, -60), metric("2024-03-31", 9, drr, 3),
                           metric("2024-03-31", 9, order_revenue, 5)}));
    });
    EXPECT_EQ(rows("SELECT product_id, metric, value, source FROM normalized_metrics WHERE date = '2024-03-31' "
                   "ORDER BY product_id, metric"),
              (std::vector<std::string>{fmt::format("7|{}|-60|fin_report", revenue),
                                        fmt::format("9|{}|3|fin_report", drr),
                                        fmt::format("9|{}|5|fin_report", order_revenue)}));
    EXPECT_EQ(integer("SELECT count(*) FROM normalized_metrics WHERE date = '2024-03-30'"), each.first_day_rows_left);
    if (each.kept) expect_kept_sums_match(db());
  }
}

TEST_F(MetricRowsChangeTest, CellsWhoseRowsAllWentAreNotKept) {
  ok(insert_normalized_metric(db(), stored()));
  change([](MetricRowsChange& rows) { ok(rows.erase({.date_from = "0000", .date_to = "9999"})); });
  // A cell left behind with a count of 0 would fail here: a cell has to be removed with its last
  // row, in the day and the month tables alike.
  for (const char* table : {"metric_day_sums", "metric_month_sums", "weighted_day_sums", "weighted_month_sums"}) {
    EXPECT_EQ(integer(fmt::format("SELECT count(*) FROM {}", table)), 0) << table;
  }
}

TEST_F(MetricRowsChangeTest, AFailingRowKeepsTheRowsBeforeItWithTheirSums) {
  // SQLite binds NaN as NULL, and the write is expected to fail on that third row. The two rows
  // before it stay, so their cell must be committed with them: a total of 5 + 3 = 8 over 2 rows.
  const auto written = insert_normalized_metric(
      db(), Rows{metric("2024-03-01", 1, revenue, 5), metric("2024-03-01", 2, revenue, 3),
                 metric("2024-03-01", 3, revenue, std::numeric_limits<double>::quiet_NaN())});
  ASSERT_FALSE(written);
  EXPECT_EQ(integer("SELECT count(*) FROM normalized_metrics"), 2);
  expect_kept_sums_match(db());
}

TEST_F(MetricRowsChangeTest, AChangeLeftUncommittedLeavesRowsAndSumsAsTheyWere) {
  ok(insert_normalized_metric(db(), stored()));
  const auto before = rows("SELECT date, metric, total, rows FROM metric_day_sums");
  ok(db().with_connection([](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
    auto opened = MetricRowsChange::begin(connection);
    if (!opened) return std::unexpected(opened.error());
    ok(opened->upsert(Rows{metric("2024-05-01", 7, revenue, 1)}));
    ok(opened->erase({.date_from = "2024-03-30", .date_to = "2024-03-31"}));
    // The callback succeeds but commit() was not called, so the opened change is destroyed with
    // both steps pending. This tests abandonment, not an error.
    return {};
  }));
  EXPECT_EQ(integer("SELECT count(*) FROM normalized_metrics"), static_cast<std::int64_t>(stored().size()));
  EXPECT_EQ(rows("SELECT date, metric, total, rows FROM metric_day_sums"), before);
}

TEST_F(MetricRowsChangeTest, AChangeOfManyProductDaysIsKeptInParts) {
  Rows many;
  // Each product-day has a positive revenue and a margin that is not 0, so all 5000 give a
  // weighted part. The revenue of the day sums to 5000 * 5001 / 2 = 12502500, and a batch lost or
  // counted twice would show in it.
  for (std::int64_t product = 1; product <= 5000; ++product) {
    many.push_back(metric("2024-03-01", product, revenue, static_cast<double>(product)));
    many.push_back(metric("2024-03-01", product, margin, 0.5));
  }
  ok(insert_normalized_metric(db(), many));
  // Erasing everything and inserting the same rows again takes the cells to nothing and back, so
  // leftovers of the deletion would be added to the second insert.
  change([](MetricRowsChange& rows) { ok(rows.erase({.date_from = "2024-03-01", .date_to = "2024-03-01", .source = "fin_report"})); });
  ok(insert_normalized_metric(db(), many));
  expect_kept_sums_match(db());
}

TEST_F(MetricRowsChangeTest, OneMetricOfAPairChangedTakesTheOtherAsItStands) {
  // A few products and many, each product-day read through the unique key.
  for (const std::int64_t products : {3, 40}) {
    SCOPED_TRACE(products);
    change([](MetricRowsChange& rows) { ok(rows.erase({.date_from = "0000", .date_to = "9999"})); });
    Rows day;
    for (std::int64_t product = 1; product <= products; ++product) {
      const double value = static_cast<double>(product);
      day.push_back(metric("2024-03-05", product, revenue, 100 * value));
      day.push_back(metric("2024-03-05", product, margin, value));
      day.push_back(metric("2024-03-05", product, order_revenue, 300 * value, "api"));
      day.push_back(metric("2024-03-05", product, drr, 2, "api"));
    }
    ok(insert_normalized_metric(db(), day));
    Rows margins;
    Rows order_revenues;
    for (std::int64_t product = 1; product <= products; ++product) {
      // Even products lose their margin part and odd ones change it, while revenue is not in the
      // batch and must be read from the stored rows. With 3 products the cell goes from 1400 over
      // 600 (3 rows) to 100 * 7.5 + 300 * 7.5 = 3000 over 400 (2 rows).
      margins.push_back(metric("2024-03-05", product, margin, product % 2 == 0 ? 0 : 7.5));
      // A weight of -1 drops every third product from the pair of order_revenue and drr, this time
      // with the value as the half that is not written.
      if (product % 3 == 0) order_revenues.push_back(metric("2024-03-05", product, order_revenue, -1, "api"));
    }
    ok(insert_normalized_metric(db(), margins));
    ok(insert_normalized_metric(db(), order_revenues));
    expect_kept_sums_match(db());
    change([](MetricRowsChange& rows) {
      // Revenue and margin go and the "api" rows stay, so drr loses its part weighed by revenue
      // but keeps the one weighed by order_revenue.
      ok(rows.erase({.date_from = "2024-03-05", .date_to = "2024-03-05", .source = "fin_report"}));
    });
    expect_kept_sums_match(db());
  }
}

TEST_F(MetricRowsChangeTest, APairsOtherMetricGatheredButNotYetKeptIsTakenAsItStands) {
  // So many product-days that the change gathers the first upsert's cells before the second.
  Rows shares;
  Rows revenues;
  for (std::int64_t product = 1; product <= 5000; ++product) {
    shares.push_back(metric("2024-03-01", product, drr, 2, "api"));
    revenues.push_back(metric("2024-03-01", product, order_revenue, static_cast<double>(product), "api"));
  }
  // Both upserts belong to one change, so when the weights arrive, the values they pair with are
  // written but not committed.
  change([&](MetricRowsChange& rows) {
    ok(rows.upsert(shares));
    ok(rows.upsert(revenues));
  });
  expect_kept_sums_match(db());
  // The first upsert alone forms no pair, as no weight exists yet. All 5000 parts depend on the
  // second finding the values of the first; a smaller count means some were missed.
  EXPECT_EQ(integer("SELECT rows FROM weighted_day_sums WHERE weight_metric = 'заказы_руб'"), 5000);
}

TEST_F(MetricRowsChangeTest, ARowWhoseValueIsNoNumberLeavesTheSumsForTheNextStartToBuild) {
  ok(insert_normalized_metric(db(), stored()));
  // The text value is inserted directly, past the sums, so the change meets it only when it
  // deletes the day.
  run("INSERT INTO normalized_metrics (date, product_id, metric, value) VALUES ('2024-03-31', 9, 'заказы_шт', 'x')");
  // The commit must still succeed: a value that cannot be summed costs the kept state, not the
  // deletion.
  change([](MetricRowsChange& rows) { ok(rows.erase({.date_from = "2024-03-31", .date_to = "2024-03-31"})); });
  EXPECT_EQ(integer("SELECT count(*) FROM metric_sums_state"), 0);
  EXPECT_EQ(integer("SELECT count(*) FROM normalized_metrics WHERE date = '2024-03-31'"), 0);
}

TEST_F(MetricRowsChangeTest, WhileTheSumsAreNotKeptOnlyTheRowsAreWrittenAndABuildUnderWayIsForgotten) {
  // A month in built_through stands for a build that has got that far. Rows written now could fall
  // in months it has already passed, so the state is dropped rather than left to resume.
  run("UPDATE metric_sums_state SET built_through = '2024-02'");
  ok(insert_normalized_metric(db(), stored()));
  EXPECT_EQ(integer("SELECT count(*) FROM metric_sums_state"), 0);
  EXPECT_EQ(integer("SELECT count(*) FROM metric_day_sums"), 0);
  EXPECT_EQ(integer("SELECT count(*) FROM normalized_metrics"), static_cast<std::int64_t>(stored().size()));
}

}  // namespace
}  // namespace quillon::analytics::test
