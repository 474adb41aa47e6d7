// The logistics overspend and its heat map on a small seller's whole vault, against the report the
// page read before: every charge of the period joined to its order in SQL, row by row, then the
// same computation, for a week, a month and the whole range. Rows of equal overspend come in no set
// order, and sums taken in another order may differ in their last kopeck.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "app/logistics/logistics_period.h"
#include "app/logistics/overspend.h"
#include "core/text/text_pool.h"
#include "tests/app/support/seller_vault_fixture.h"

namespace quillon::logistics {
namespace {

// The read of the charges before the overspend had an index of its own.
constexpr std::string_view joined_charges_sql =
    "SELECT f.srid, f.nm_id, f.office_name, f.delivery_rub, NULLIF(g.oblast_okrug_name, '') "
    "FROM financial_reports f LEFT JOIN orders_geo g ON f.srid <> '' AND g.srid = f.srid "
    "WHERE f.supplier_oper_name = 'Логистика' AND f.report_type = 1 "
    "AND substr(f.rr_dt, 1, 10) >= ?1 AND substr(f.rr_dt, 1, 10) <= ?2";

// Runs against the one vault that small_seller_vault() hands out. joined_report() rebuilds the
// expected report from the joined SQL, while the tests take the actual one from the commands over
// the same state.
class SellerOverspend : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, which matters because state()
  // dereferences the pointer without a check.
  void SetUp() override { ASSERT_TRUE(app::test::small_seller_vault().state) << app::test::small_seller_vault().error; }

  static app::AppState& state() { return *app::test::small_seller_vault().state; }

  // The report as the page's read answered it before.
  static LogisticsOverspendReport joined_report(std::uint32_t days) {
    const auto period = logistics_period(days, "periodDays").value();
    const auto warehouses = read_warehouse_district_map(*state().db).value();
    // The deliveries refer to texts kept in this pool, so it has to live until the report has been
    // computed from them. SQLite's own column text does not last past the next step of the
    // statement.
    text::TextPool texts;
    auto deliveries = state().db->with_connection([&](sqlite::Connection& connection) {
      return connection.query_rows(
          joined_charges_sql, {period.from, period.to},
          [&](const sqlite::Row& row) -> std::expected<LogisticsDelivery, sqlite::Error> {
            // A charge without an order gets NULL from the LEFT JOIN, and NULLIF turns an empty
            // district into NULL as well. Both arrive as nullopt, a delivery with no known
            // destination.
            const auto district = row.get<std::optional<std::string_view>>(4).value();
            return LogisticsDelivery{row.get<std::int64_t>(1).value(), texts.kept(row.get<std::string_view>(2).value()),
                                     row.get<double>(3).value(),
                                     district ? std::optional(texts.kept(*district)) : std::nullopt};
          });
    });
    // ASSERT_TRUE cannot be used in a function that returns a value. After a failed read the code
    // goes on with no rows, and the test then stops at its check that something was classified.
    EXPECT_TRUE(deliveries) << deliveries.error().message;
    const auto rows = deliveries.value_or(std::vector<LogisticsDelivery>{});
    const LogisticsBaseline baseline = average_local_tariff(rows, warehouses);
    return compute_logistics_overspend(rows, baseline, warehouses, period.from, period.to, baseline.source);
  }
};

// The extra 1e-9 absorbs binary rounding: 100.01 - 100.0 comes out slightly above 0.01 in doubles
// and would otherwise fail as a difference of one kopeck.
constexpr double kopeck = 0.01 + 1e-9;

// Counts must match exactly, while sums may differ by a kopeck because the two reads add the rows
// in different orders.
void expect_figures(const OverspendFigures& got, const OverspendFigures& expected, const std::string& what) {
  EXPECT_EQ(got.deliveries, expected.deliveries) << what;
  EXPECT_NEAR(got.klog_paid, expected.klog_paid, kopeck) << what;
  EXPECT_NEAR(got.klog_ideal, expected.klog_ideal, kopeck) << what;
  EXPECT_NEAR(got.overspend, expected.overspend, kopeck) << what;
}

// Indexes rows by their identity so that they can be compared whatever their order. emplace keeps
// the first row of a repeated key.
template <class Row, class Key>
std::map<Key, Row> by_key(const std::vector<Row>& rows, Key (*key)(const Row&)) {
  std::map<Key, Row> keyed;
  for (const Row& row : rows) keyed.emplace(key(row), row);
  return keyed;
}

std::int64_t sku_key(const OverspendSkuRow& row) { return row.nm_id; }
std::tuple<std::string, std::string> route_key(const OverspendRouteRow& row) {
  return {row.warehouse_fo, row.destination_fo};
}

// Largest overspend first, as the page lists them.
template <class Row>
void expect_by_overspend(const std::vector<Row>& rows, const std::string& what) {
  // Equal neighbours pass, since ties have no set order. Starting at 1 keeps at - 1 in range and
  // lets an empty list through.
  for (std::size_t at = 1; at < rows.size(); ++at) EXPECT_GE(rows[at - 1].overspend, rows[at].overspend) << what << at;
}

// Checks the order on the actual rows alone, then matches each to its expected row by key, so ties
// may be listed differently. A failed ASSERT here leaves only this helper, and the calling test
// carries on.
template <class Row, class Key>
void expect_rows(const std::vector<Row>& got, const std::vector<Row>& expected, Key (*key)(const Row&),
                 const std::string& what) {
  ASSERT_EQ(got.size(), expected.size()) << what;
  expect_by_overspend(got, what);
  const auto expected_by_key = by_key(expected, key);
  for (const Row& row : got) {
    const auto found = expected_by_key.find(key(row));
    ASSERT_NE(found, expected_by_key.end()) << what;
    expect_figures(row, found->second, what);
  }
}

std::uint32_t whole_range() { return static_cast<std::uint32_t>(app::test::small_seller_vault().days + 1); }

TEST_F(SellerOverspend, TheReportIsTheJoinedReportsForAWeekAMonthAndTheWholeRange) {
  // The u suffixes give all three values the type of whole_range(), as the braced list needs a
  // single element type.
  for (const std::uint32_t days : {7u, 30u, whole_range()}) {
    const LogisticsOverspendReport expected = joined_report(days);
    const auto got = get_money_overview(days, state());
    ASSERT_TRUE(got) << got.error();
    const std::string what = std::to_string(days) + " days";
    // Two empty reports would agree on everything below, so the period must hold at least one
    // classified delivery for the comparison to mean anything.
    ASSERT_GT(expected.deliveries_classified, 0u) << what;
    EXPECT_EQ(got->period_from, expected.period_from);
    EXPECT_EQ(got->period_to, expected.period_to);
    EXPECT_EQ(std::tie(got->deliveries_total, got->deliveries_classified, got->deliveries_unknown_route),
              std::tie(expected.deliveries_total, expected.deliveries_classified, expected.deliveries_unknown_route))
        << what;
    // The totals are wrapped as figures to reuse the kopeck tolerance. The delivery count is 0 on
    // both sides because the counts were compared just above.
    expect_figures({0, got->total_klog_paid, got->total_klog_ideal, got->overspend},
                   {0, expected.total_klog_paid, expected.total_klog_ideal, expected.overspend}, what);
    // index() compares only which kind of baseline was used, not the sample count an empirical one
    // carries.
    EXPECT_EQ(got->baseline_source.index(), expected.baseline_source.index()) << what;
    EXPECT_EQ(got->warnings, expected.warnings) << what;
    expect_rows(got->overspend_by_sku, expected.overspend_by_sku, sku_key, what + " sku");
    expect_rows(got->overspend_by_route, expected.overspend_by_route, route_key, what + " route");

    const auto heatmap = get_heatmap_rub(days, state());
    ASSERT_TRUE(heatmap) << heatmap.error();
    // The expected heat map is derived from the joined report, so the command's own read is
    // checked against the same rows as the overview.
    const LogisticsHeatmap expected_heatmap = heatmap_of(expected);
    expect_rows(heatmap->routes, expected_heatmap.routes, route_key, what + " heat map");
    EXPECT_EQ(std::tie(heatmap->deliveries_classified, heatmap->deliveries_unknown_route, heatmap->warnings),
              std::tie(expected_heatmap.deliveries_classified, expected_heatmap.deliveries_unknown_route,
                       expected_heatmap.warnings))
        << what;
    EXPECT_NEAR(heatmap->overspend, expected_heatmap.overspend, kopeck) << what;
  }
}

}  // namespace
}  // namespace quillon::logistics
