/*
 * Builds a period's totals by passing one PeriodTotals through three database steps and a final
 * calculation. The steps share the totals map: plain sums go in first, then the revenue-weighted
 * shares, then the turnover. add_returns works only from that map, so it has to run after them. An
 * error in a step ends the read, and the partly filled answer is dropped.
 */
#include "app/analytics/reads/dashboard/period_totals.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "app/analytics/reads/dashboard/metric_keys.h"
#include "app/analytics/store/metric_sums/sums_reads.h"
#include "app/analytics/store/metric_sums/sums_state.h"
#include "app/analytics/store/metric_sums/weighted_pairs.h"
#include "core/json/record.h"

namespace quillon::analytics {
namespace {

namespace keys = metric_keys;

// A metric that has no entry counts as 0, so the returns can be worked out for a period that lacks
// some of the costs.
double total(const std::map<std::string, double>& totals, std::string_view metric) {
  const auto found = totals.find(std::string(metric));
  return found == totals.end() ? 0 : found->second;
}

// The 0 for a zero divisor keeps infinities and NaN from such a division out of roi and roce.
double percent_of(double part, double whole) { return whole == 0 ? 0 : part / whole * 100; }

// A rounding of halves upwards, as the interface rounds.
double round_half_up(double value) { return std::floor(value + 0.5); }

// Shares and the turnover are skipped because adding them over rows gives no usable figure. The
// next two steps fill in the four weighted shares and the turnover; another share key stays absent
// from the map.
std::expected<void, sqlite::Error> add_sums(sqlite::Connection& connection, std::string_view date_from,
                                            std::string_view date_to, std::optional<std::int64_t> product,
                                            PeriodTotals& answer) {
  auto sums = sum_metrics(connection, date_from, date_to, product);
  if (!sums) return std::unexpected(sums.error());
  for (const MetricSums& metric : *sums) {
    if (is_share_metric(metric.metric) || metric.metric == keys::turnover) continue;
    // Assigned rather than added, so this relies on sum_metrics giving one entry per metric.
    answer.totals[metric.metric] = metric.sums.total;
  }
  return {};
}

std::expected<void, sqlite::Error> add_weighted_means(sqlite::Connection& connection, std::string_view date_from,
                                                      std::string_view date_to, std::optional<std::int64_t> product,
                                                      PeriodTotals& answer) {
  // Seeding with 0 keeps the four keys present when no pair qualifies below.
  for (std::string_view metric : keys::revenue_weighted) answer.totals[std::string(metric)] = 0;
  auto pairs = sum_weighted_pairs(connection, date_from, date_to, product);
  if (!pairs) return std::unexpected(pairs.error());
  for (const PairSums& pair : *pairs) {
    // The negated comparison turns away a NaN weight as well as zero and negative ones.
    if (pair.weight_metric != keys::revenue || !(pair.sums.weight_total > 0)) continue;
    // Revenues of 100 and 300 with shares of 10 and 20 give 7000 / 400 = 17.5, where a plain mean
    // would give 15.
    answer.totals[pair.value_metric] = pair.sums.weighted_total / pair.sums.weight_total;
  }
  return {};
}

// The latest day of the period with a turnover row, none without one.
std::expected<std::optional<std::string>, sqlite::Error> latest_turnover_day(sqlite::Connection& connection,
                                                                             std::string_view date_from,
                                                                             std::string_view date_to,
                                                                             std::optional<std::int64_t> product) {
  auto state = read_sums_state(connection);
  if (!state) return std::unexpected(state.error());
  const auto read = [](const sqlite::Row& row) { return row.get<std::optional<std::string>>(0); };
  // The day sums are queried without a product, so they can answer only for all products together.
  // max(date) returns a null when nothing matches, which already reads as no day.
  if (!product && state->kept == SumsKept::yes) {
    return connection.query_one(
        "SELECT max(date) FROM metric_day_sums WHERE date >= ?1 AND date <= ?2 AND metric = ?3",
        {date_from, date_to, keys::turnover}, read);
  }
  // Here a period without turnover gives an empty list instead of a null, hence the separate check
  // for emptiness below.
  auto days = product ? connection.query_rows("SELECT date FROM normalized_metrics WHERE product_id = ?3 AND date >= ?1 "
                                              "AND date <= ?2 AND metric = ?4 ORDER BY date DESC LIMIT 1",
                                              {date_from, date_to, *product, keys::turnover}, read)
                      : connection.query_rows("SELECT date FROM normalized_metrics WHERE date >= ?1 AND date <= ?2 "
                                              "AND metric = ?3 ORDER BY date DESC LIMIT 1",
                                              {date_from, date_to, keys::turnover}, read);
  if (!days) return std::unexpected(days.error());
  if (days->empty()) return std::nullopt;
  return std::move(days->front());
}

std::expected<void, sqlite::Error> add_turnover(sqlite::Connection& connection, std::string_view date_from,
                                                std::string_view date_to, std::optional<std::int64_t> product,
                                                PeriodTotals& answer) {
  auto day = latest_turnover_day(connection, date_from, date_to, product);
  if (!day) return std::unexpected(day.error());
  // Without a turnover row the key is left out of the map, not set to 0.
  if (!*day) return {};
  // The day was chosen whatever its values are. If it holds only zero or negative ones, avg is
  // null and the turnover becomes 0; no earlier day is tried. A null product switches the product
  // condition off.
  auto mean = connection.query_one(
      "SELECT coalesce(avg(value), 0) FROM normalized_metrics WHERE date = ?1 AND metric = ?2 AND value > 0"
      " AND (?3 IS NULL OR product_id = ?3)",
      {**day, keys::turnover, product}, [](const sqlite::Row& row) { return row.get<double>(0); });
  if (!mean) return std::unexpected(mean.error());
  answer.totals[std::string(keys::turnover)] = *mean;
  return {};
}

// Reads the sums that add_sums stored and replaces the weighted mean of orders_drr from
// add_weighted_means. When revenue is not above 0, that mean stays.
void add_returns(PeriodTotals& answer) {
  const double revenue = total(answer.totals, keys::revenue);
  if (revenue > 0) {
    // Scaling by 1000 before rounding and dividing by 10 after it keeps one decimal of the
    // percentage: 1234 over 10000 gives 123.4, then 123, then 12.3.
    answer.totals[std::string(keys::orders_drr)] = round_half_up(total(answer.totals, keys::ad_spend) / revenue * 1000) / 10;
  }
  const double net = total(answer.totals, keys::net_profit);
  // Absolute values let costs stored with either sign add up. With a net profit of 200, a
  // commission of -300, a cost of goods of -500 and no other costs, invested is 800, roi 25 and
  // roce 40.
  const double cost_of_goods = std::abs(total(answer.totals, keys::cost_of_goods));
  const double invested = std::abs(total(answer.totals, "комиссия_факт_руб")) + cost_of_goods +
                          std::abs(total(answer.totals, "внешние_расходы_руб")) +
                          std::abs(total(answer.totals, "налог_руб"));
  answer.roi = percent_of(net, invested);
  answer.roce = percent_of(net, cost_of_goods);
}

}  // namespace

bool is_share_metric(std::string_view metric) {
  static constexpr std::array<std::string_view, 5> shares = {"roi", "roce", "acos", "tacoo", "tacos"};
  return metric.ends_with("_pct") || metric.ends_with("_%") || std::ranges::find(shares, metric) != shares.end();
}

const json::RecordTable& PeriodTotals::json_table() {
  using namespace json::fields;
  // Static because the function returns a reference, which has to outlive the call; the table is
  // built on the first one.
  static const json::RecordTable table{"PeriodTotals", {
      field<&PeriodTotals::totals>("totals"),
      field<&PeriodTotals::roi>("roi"),
      field<&PeriodTotals::roce>("roce"),
  }};
  return table;
}

std::expected<PeriodTotals, sqlite::Error> read_period_totals(sqlite::Connection& connection,
                                                              std::string_view date_from, std::string_view date_to,
                                                              std::optional<std::int64_t> product) {
  PeriodTotals answer;
  // The three functions need identical signatures to share this list. add_returns takes no
  // connection and stays outside it.
  for (auto step : {add_sums, add_weighted_means, add_turnover}) {
    if (auto added = step(connection, date_from, date_to, product, answer); !added) {
      return std::unexpected(added.error());
    }
  }
  add_returns(answer);
  return answer;
}

}  // namespace quillon::analytics
