/*
 * Reads the funnel rows as one stream of (date, metric, value) in date order and folds it into one
 * record per business day, whichever of three statements supplies the stream. The choice depends
 * on whether a product is given and, if not, on whether the day sums are kept. The totals are then
 * worked out from those days alone, without the database, so read_funnel_days runs first and its
 * result is handed to funnel_totals.
 */
#include "app/analytics/reads/dashboard/funnel_sums.h"

#include <array>
#include <utility>

#include <fmt/format.h>

#include "app/analytics/store/analytics_values.h"
#include "app/db/schema/row_counts_tables.h"
#include "core/json/record.h"

namespace quillon::analytics {
namespace {

// The single mapping from metric name to counter, used both to sort rows into a day and to add
// days up. A counter missing here would stay 0 in both.
constexpr std::array<std::pair<std::string_view, double FunnelCounts::*>, 6> funnel_metrics = {{
    {"OpenCount", &FunnelCounts::views},
    {"CartCount", &FunnelCounts::cart},
    {"OrderCount", &FunnelCounts::orders},
    {"BuyoutCount", &FunnelCounts::buyouts},
    {"AddToWishlist", &FunnelCounts::wishlist},
    {"CancelCount", &FunnelCounts::cancels},
}};

// The texts are views of the current row, valid only while its callback runs, so whatever outlives
// the row has to be copied.
struct FunnelSum {
  std::string_view date;
  std::string_view metric;
  double value = 0;
};

std::expected<FunnelSum, sqlite::Error> read_funnel_sum(const sqlite::Row& row) {
  auto date = row.get<std::string_view>(0);
  if (!date) return std::unexpected(date.error());
  auto metric = row.get<std::string_view>(1);
  if (!metric) return std::unexpected(metric.error());
  auto value = row.get<double>(2);
  if (!value) return std::unexpected(value.error());
  return FunnelSum{*date, *metric, *value};
}

// The sums of every product: the kept sums (app/db/schema/funnel_sums_tables.h), else the latest rows
// summed; those of one product: its rows by their index, each key's value at its latest fetch.
constexpr std::string_view kept_sql =
    "SELECT business_date, metric, total FROM analytics_day_sums "
    "WHERE period = ?3 AND business_date >= ?1 AND business_date <= ?2 ORDER BY business_date";

// Built on the first call and kept, because the inner statement is a run-time string. Parameters 1
// to 3 mean the same in all three statements; only the one for a product adds a fourth.
const std::string& rows_sql() {
  static const std::string sql = fmt::format(
      "SELECT business_date, metric, sum(value) FROM ({}) WHERE period = ?3 GROUP BY business_date, metric "
      "ORDER BY business_date",
      latest_analytics_statement());
  return sql;
}

// With a single max() SQLite takes the bare column `value` from the row that holds the maximum, so
// each day and metric gets the value of its latest fetch. Without max(date) the row would be
// arbitrary.
constexpr std::string_view product_sql =
    "SELECT business_date, metric, value, max(date) FROM analytics "
    "WHERE nm_id = ?4 AND period = ?3 AND business_date >= ?1 AND business_date <= ?2 "
    "GROUP BY business_date, metric ORDER BY business_date";

double percent_of(double part, double whole) { return whole == 0 ? 0 : part / whole * 100; }

}  // namespace

const json::RecordTable& FunnelTotals::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"FunnelTotals", {
      field<&FunnelTotals::views>("views"),
      field<&FunnelTotals::cart>("cart"),
      field<&FunnelTotals::orders>("orders"),
      field<&FunnelTotals::buyouts>("buyouts"),
      field<&FunnelTotals::wishlist>("wishlist"),
      field<&FunnelTotals::cancels>("cancels"),
      field<&FunnelTotals::view_to_cart>("view_to_cart"),
      field<&FunnelTotals::cart_to_order>("cart_to_order"),
      field<&FunnelTotals::order_to_buyout>("order_to_buyout"),
      field<&FunnelTotals::total>("total"),
  }};
  return table;
}

std::expected<std::vector<FunnelDay>, sqlite::Error> read_funnel_days(sqlite::Connection& connection,
                                                                      std::string_view date_from,
                                                                      std::string_view date_to,
                                                                      std::string_view period,
                                                                      std::optional<std::int64_t> product) {
  std::vector<FunnelDay> days;
  const auto add = [&](const FunnelSum& sum) {
    // Comparing with the last day alone is enough because each statement orders by business_date;
    // unordered rows would split a day into several records. The day is opened before the metric
    // is looked up, so a day with only unlisted metrics still appears, with zero counts.
    if (days.empty() || days.back().date != sum.date) days.push_back({std::string(sum.date), {}});
    for (const auto& [metric, field] : funnel_metrics) {
      if (metric == sum.metric) days.back().counts.*field += sum.value;
    }
  };
  auto read = [&]() -> std::expected<void, sqlite::Error> {
    if (product) return connection.visit_rows(product_sql, {date_from, date_to, period, *product}, read_funnel_sum, add);
    auto kept = db::schema::row_counts_kept(connection, "analytics_day_sums");
    if (!kept) return std::unexpected(kept.error());
    if (*kept) return connection.visit_rows(kept_sql, {date_from, date_to, period}, read_funnel_sum, add);
    return connection.visit_rows(rows_sql(), {date_from, date_to, period}, read_funnel_sum, add);
  }();
  if (!read) return std::unexpected(read.error());
  return days;
}

FunnelTotals funnel_totals(const std::vector<FunnelDay>& days, double buyouts) {
  FunnelCounts counts;
  for (const FunnelDay& day : days) {
    for (const auto& [metric, field] : funnel_metrics) counts.*field += day.counts.*field;
  }
  // Filled by position, so the order must follow the declaration of FunnelTotals. The conversions
  // are computed afterwards and thus use the `buyouts` passed in, not the days' own: 200 views, 50
  // in cart, 10 orders and 4 buyouts give 25, 20, 40 and 2 percent.
  FunnelTotals totals{counts.views, counts.cart, counts.orders, buyouts, counts.wishlist, counts.cancels};
  totals.view_to_cart = percent_of(totals.cart, totals.views);
  totals.cart_to_order = percent_of(totals.orders, totals.cart);
  totals.order_to_buyout = percent_of(totals.buyouts, totals.orders);
  totals.total = percent_of(totals.buyouts, totals.views);
  return totals;
}

}  // namespace quillon::analytics
