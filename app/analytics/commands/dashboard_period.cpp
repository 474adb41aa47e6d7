/*
 * Answers three dashboard requests, each by running its reads inside one `with_connection` call
 * and turning a storage error into text on the way out. The totals of the chosen period and of the
 * preceding one both come from `read_period`, differing in the dates and the funnel period they
 * ask for, so the two sides are computed alike. The preceding side is read only when the metric
 * table reaches back to its first day.
 */
#include "app/analytics/commands/dashboard_period.h"

#include "app/analytics/commands/preceding_period.h"
#include "app/analytics/reads/dashboard/metric_keys.h"
#include "app/db/database.h"
#include "app/db/storage_errors.h"
#include "core/json/record.h"

namespace quillon::analytics {
namespace {

// A metric without an entry counts as 0, so a period with no buyouts hands the funnel 0 and not an
// error.
double total(const PeriodTotals& figures, std::string_view metric) {
  const auto found = figures.totals.find(std::string(metric));
  return found == figures.totals.end() ? 0 : found->second;
}

struct PeriodFigures {
  PeriodTotals figures;
  FunnelTotals funnel;
  bool funnel_stored = false;  // some day of the period has a row of the funnel's period
};

// The metric sums come first because the funnel takes its buyouts from them; the funnel days
// supply the rest. An error in either read drops both.
std::expected<PeriodFigures, sqlite::Error> read_period(sqlite::Connection& connection, std::string_view date_from,
                                                        std::string_view date_to, std::string_view funnel_period,
                                                        std::optional<std::int64_t> sku_id) {
  auto figures = read_period_totals(connection, date_from, date_to, sku_id);
  if (!figures) return std::unexpected(figures.error());
  auto days = read_funnel_days(connection, date_from, date_to, funnel_period, sku_id);
  if (!days) return std::unexpected(days.error());
  // Has to be taken before the next line: the braces there are evaluated left to right, so
  // `figures` is already moved from when `funnel_totals` runs.
  const double buyouts = total(*figures, metric_keys::buyout_count);
  return PeriodFigures{std::move(*figures), funnel_totals(*days, buyouts), !days->empty()};
}

}  // namespace

const json::RecordTable& DashboardFrame::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"DashboardFrame", {
      field<&DashboardFrame::date_range>("date_range"),
      field<&DashboardFrame::unique_skus>("unique_skus"),
  }};
  return table;
}

const json::RecordTable& DashboardTotals::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"DashboardTotals", {
      field<&DashboardTotals::figures>("figures"),
      field<&DashboardTotals::funnel>("funnel"),
  }};
  return table;
}

const json::RecordTable& DashboardPrevious::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"DashboardPrevious", {
      field<&DashboardPrevious::data_min_date>("data_min_date"),
      field<&DashboardPrevious::insufficient_data>("insufficient_data"),
      field<&DashboardPrevious::figures>("figures", optional),
      field<&DashboardPrevious::funnel>("funnel", optional),
  }};
  return table;
}

std::expected<DashboardFrame, std::string> get_dashboard_frame(app::AppState& state) {
  return db::with_error_text(state.db->with_connection(
      [](sqlite::Connection& connection) -> std::expected<DashboardFrame, sqlite::Error> {
        // The range and the product list are read under the same hold, so no write can fall
        // between them and make them disagree.
        auto range = get_metrics_date_range(connection);
        if (!range) return std::unexpected(range.error());
        auto skus = list_dashboard_skus(connection);
        if (!skus) return std::unexpected(skus.error());
        return DashboardFrame{std::move(*range), std::move(*skus)};
      }));
}

std::expected<DashboardTotals, std::string> get_dashboard_totals(std::string date_from, std::string date_to,
                                                                 std::optional<std::int64_t> sku_id,
                                                                 app::AppState& state) {
  return db::with_error_text(state.db->with_connection(
      [&](sqlite::Connection& connection) -> std::expected<DashboardTotals, sqlite::Error> {
        auto period = read_period(connection, date_from, date_to, "selected", sku_id);
        if (!period) return std::unexpected(period.error());
        // `funnel_stored` is dropped here: this answer's funnel is not optional, so a period
        // without funnel rows still gets the totals of an empty list.
        return DashboardTotals{std::move(period->figures), period->funnel};
      }));
}

std::expected<DashboardPrevious, std::string> get_dashboard_comparison(std::string date_from, std::string date_to,
                                                                       std::optional<std::int64_t> sku_id,
                                                                       app::AppState& state) {
  // Done before the lock is taken: a bad date is refused without touching the database, and its
  // text does not pass through `with_error_text`.
  const auto previous = preceding_period(date_from, date_to);
  if (!previous) return std::unexpected(previous.error());
  return db::with_error_text(state.db->with_connection(
      [&](sqlite::Connection& connection) -> std::expected<DashboardPrevious, sqlite::Error> {
        auto range = get_metrics_date_range(connection);
        if (!range) return std::unexpected(range.error());
        DashboardPrevious answer;
        answer.data_min_date = range->min;
        // "%Y-%m-%d" texts: text order is day order.
        answer.insufficient_data = range->min.empty() || previous->from < range->min;
        // `figures` and `funnel` stay unset. A preceding period starting on the table's very first
        // day is enough: first day 2024-05-08 and start 2024-05-08 go on, start 2024-05-07 returns
        // here.
        if (answer.insufficient_data) return answer;
        auto period = read_period(connection, previous->from, previous->to, "past", sku_id);
        if (!period) return std::unexpected(period.error());
        answer.figures = std::move(period->figures);
        // Only the funnel depends on stored rows; `figures` is set either way, so the page can
        // have totals to compare and no funnel.
        if (period->funnel_stored) answer.funnel = period->funnel;
        return answer;
      }));
}

}  // namespace quillon::analytics
