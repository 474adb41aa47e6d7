/*
 * Gathers sums per product and metric from kept month cells and from single rows into one map.
 * Both sources go through ProductSumsGather::add, a row being a Sums with a count of one. A read
 * of one product goes straight to its rows; a read of all products follows plan_period_cells,
 * taking the month run first and then each run of days. The runs do not overlap, so no day is
 * counted twice.
 */
#include "app/analytics/reads/dashboard/product_sums.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/analytics/reads/dashboard/period_cells.h"
#include "app/analytics/store/metric_sums/cell_sums.h"
#include "app/analytics/store/metric_sums/month_cells.h"
#include "app/db/sql_placeholders.h"

namespace quillon::analytics {
namespace {

// Adds what a query hands over to the products' sums, keeping the metrics asked for.
class ProductSumsGather {
 public:
  // Copies the views, not their text, so the caller's metric names must outlive the gatherer.
  explicit ProductSumsGather(std::span<const std::string_view> metrics) : metrics_(metrics.begin(), metrics.end()) {}

  // Lists `product` with no sums yet.
  void touch(std::int64_t product) {
    // Consecutive calls for the same product skip the map lookup. The pointer stays valid because
    // std::map does not move its elements on insertion. The test of last_ is needed for product 0,
    // which equals the initial last_product_ before anything is listed.
    if (product != last_product_ || !last_) {
      last_ = &sums_[product];
      last_product_ = product;
    }
  }

  // Whether `metric` is one of those asked for.
  bool add(std::int64_t product, std::string_view metric, const Sums& more) {
    // Comes before the metric filter, so a product with only other metrics is still listed.
    touch(product);
    if (std::ranges::find(metrics_, metric) == metrics_.end()) return false;
    // Looks up by view first, so a string is built only for a metric's first entry.
    auto found = last_->find(metric);
    if (found == last_->end()) found = last_->emplace(std::string(metric), Sums{}).first;
    Sums& sums = found->second;
    sums.total += more.total;
    sums.abs_total += more.abs_total;
    // A NaN square total from one month cell makes the total for the whole period NaN.
    sums.square_total += more.square_total;
    sums.rows += more.rows;
    return true;
  }

  // Callable only on an rvalue: the map is moved out and last_ no longer serves, so this has to be
  // the last use.
  SumsOfProducts take() && { return std::move(sums_); }

 private:
  std::vector<std::string_view> metrics_;
  SumsOfProducts sums_;
  MetricSumsByName* last_ = nullptr;
  std::int64_t last_product_ = 0;
};

// The rows of the days `days` of the metrics asked for (bound from ?3 on), in the order of the
// table's key, so that a row of another metric is passed over in the index without being read.
std::string rows_of_metrics_sql(std::size_t metrics) {
  return fmt::format(
      "SELECT date, product_id, metric, value FROM normalized_metrics WHERE date >= ?1 AND date <= ?2 "
      "AND metric IN ({}) ORDER BY date, product_id",
      db::id_placeholders(metrics));
}

std::expected<PeriodRow, sqlite::Error> read_period_row(const sqlite::Row& row) {
  PeriodRow read;
  auto date = row.get<std::string_view>(0);
  if (!date) return std::unexpected(date.error());
  read.date = *date;
  auto product = row.get<std::int64_t>(1);
  if (!product) return std::unexpected(product.error());
  read.product = *product;
  auto metric = row.get<std::string_view>(2);
  if (!metric) return std::unexpected(metric.error());
  read.metric = *metric;
  auto value = row.get<double>(3);
  if (!value) return std::unexpected(value.error());
  read.value = *value;
  return read;
}

}  // namespace

std::expected<SumsOfProducts, sqlite::Error> sum_products(sqlite::Connection& connection, std::string_view date_from,
                                                       std::string_view date_to, std::optional<std::int64_t> product,
                                                       std::span<const std::string_view> metrics,
                                                       const PeriodRowVisit& rows) {
  ProductSumsGather gather(metrics);
  const auto add = [&](const PeriodRow& row) {
    // A row of -3 enters as total -3, absolute total 3, square total 9 and one row. The visitor is
    // called only for a metric asked for, and only when one was given.
    if (gather.add(row.product, row.metric, {row.value, std::abs(row.value), row.value * row.value, 1}) && rows) {
      rows(row);
    }
  };
  // The statement does not filter by metric; add does, so the product is listed even if it has
  // none of those asked for.
  if (product) {
    auto read = connection.visit_rows(
        "SELECT date, product_id, metric, value FROM normalized_metrics WHERE product_id = ?1 AND date >= ?2 "
        "AND date <= ?3 ORDER BY date",
        {*product, date_from, date_to}, read_period_row, add);
    if (!read) return std::unexpected(read.error());
    return std::move(gather).take();
  }
  auto plan = plan_period_cells(connection, date_from, date_to);
  if (!plan) return std::unexpected(plan.error());
  if (plan->has_months()) {
    // Cells go to gather directly, not through the add lambda, so they do not reach the row
    // visitor.
    auto cells = visit_month_cells(connection, plan->first_month, plan->last_month,
                                   [&](const MonthCell& cell) { gather.add(cell.product, cell.metric, cell.sums); });
    if (!cells) return std::unexpected(cells.error());
  }
  const std::string rows_sql = rows_of_metrics_sql(metrics.size());
  for (const RowDays& days : plan->row_days) {
    // Products are listed by a query of their own because the rows query filters by metric and
    // would miss those that have only other metrics.
    auto listed = connection.visit_rows(
        "SELECT DISTINCT product_id FROM normalized_metrics WHERE date >= ?1 AND date <= ?2", {days.from, days.to},
        [](const sqlite::Row& row) { return row.get<std::int64_t>(0); },
        [&](std::int64_t listed_product) { gather.touch(listed_product); });
    if (!listed) return std::unexpected(listed.error());
    // With no metrics there is nothing to sum, and the listing above is the whole answer for these
    // days.
    if (metrics.empty()) continue;
    // The order follows the statement: the two days are ?1 and ?2, the metrics come after them.
    std::vector<sqlite::Param> params{days.from, days.to};
    for (std::string_view metric : metrics) params.emplace_back(metric);
    auto read = connection.visit_rows(rows_sql, std::span<const sqlite::Param>(params), read_period_row, add);
    if (!read) return std::unexpected(read.error());
  }
  return std::move(gather).take();
}

double total_of(const MetricSumsByName& sums, std::string_view metric) {
  const auto found = sums.find(metric);
  return found == sums.end() ? 0 : found->second.total;
}

}  // namespace quillon::analytics
