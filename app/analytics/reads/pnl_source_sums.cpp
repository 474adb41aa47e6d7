/*
 * Gives the realization report's net revenue and first day by SQL, and sums or looks up values the
 * caller already holds in memory. The two queries run on the caller's connection and hand a
 * failure back as `sqlite::Error`; the in-memory helpers have no error to report. The storage and
 * ad spend sums share one scan and differ only in the metric name.
 */
#include "app/analytics/reads/pnl_source_sums.h"

namespace quillon::analytics {
namespace {

// The bounds on `rr_dt` take the same lines as those on its day, and let them come through its index.
constexpr std::string_view revenue_sql =
    "SELECT COALESCE(SUM(CASE doc_type_name WHEN 'Продажа' THEN retail_amount "
    "WHEN 'Возврат' THEN -retail_amount ELSE 0 END), 0.0) "
    "FROM financial_reports "
    "WHERE rr_dt >= ?1 AND rr_dt < ?2 AND substr(rr_dt, 1, 10) >= ?1 AND substr(rr_dt, 1, 10) < ?2 AND nm_id > 0 "
    "AND report_type = 1";

// Walks the `rr_dt` index from its start to the first product line of the main report.
constexpr std::string_view first_day_sql =
    "SELECT substr(rr_dt, 1, 10) FROM financial_reports "
    "WHERE rr_dt > '' AND nm_id > 0 AND report_type = 1 ORDER BY rr_dt LIMIT 1";

// Scans all the rows on each call, as it expects no order of them. Several rows of the same day
// and metric add up.
double sum_of_metric(std::span<const market::NormalizedMetricRow> rows, std::string_view day,
                     std::string_view metric) {
  double sum = 0.0;
  for (const market::NormalizedMetricRow& row : rows) {
    if (row.date == day && row.metric == metric) sum += row.value;
  }
  return sum;
}

}  // namespace

std::expected<double, sqlite::Error> sum_realization_revenue(sqlite::Connection& connection,
                                                             std::string_view date_from, std::string_view date_to) {
  // An aggregate without GROUP BY gives exactly one row, so an empty span still has a row to read.
  return connection.query_one(revenue_sql, {date_from, date_to}, sqlite::first_column<double>);
}

std::expected<std::optional<std::string>, sqlite::Error> first_realization_day(sqlite::Connection& connection) {
  // Read as a list because LIMIT 1 can also leave no row, which is an ordinary answer here and not
  // a failure.
  auto days = connection.query_rows(first_day_sql, {}, sqlite::first_column<std::string>);
  if (!days) return std::unexpected(days.error());
  if (days->empty()) return std::nullopt;
  return std::move(days->front());
}

double sum_storage_rub(std::span<const market::NormalizedMetricRow> rows, std::string_view day) {
  return sum_of_metric(rows, day, "хранение_руб");
}

double sum_ad_spend_rub(std::span<const market::NormalizedMetricRow> rows, std::string_view day) {
  return sum_of_metric(rows, day, "затраты_рекламу_руб");
}

std::optional<double> find_by_name_and_id(const DayProductValues& values, std::string_view day, std::int64_t nm_id) {
  // The key owns its text, so each lookup copies `day`.
  const auto found = values.find(DayProductKey(std::string(day), nm_id));
  if (found == values.end()) return std::nullopt;
  return found->second;
}

}  // namespace quillon::analytics
