/*
 * Builds the heat map of one metric in steps that feed one another: the days with a row of the
 * metric become the columns, the products' absolute totals decide the rows and their order, and
 * the names and the first page of cells follow that order. A page of other products goes through
 * read_heat_rows, which works out the same columns again from the period, so its cells line up
 * with the map's. The range is read apart, but from the same days and products, since it must know
 * whether some cell has no row. Each step stops at the first database error and returns it.
 */
#include "app/analytics/reads/dashboard/heat_map.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>
#include <utility>

#include <fmt/format.h>

#include "app/analytics/reads/dashboard/period_cells.h"
#include "app/analytics/store/metric_sums/month_cells.h"
#include "app/analytics/store/metric_sums/sums_reads.h"
#include "core/json/record.h"

namespace quillon::analytics {
namespace {

// Sums every metric over the period and then picks one, so the cost does not depend on the metric
// asked for. A metric without a series gives no days, which is not an error.
std::expected<std::vector<std::string>, sqlite::Error> days_of_metric(sqlite::Connection& connection,
                                                                      std::string_view date_from,
                                                                      std::string_view date_to,
                                                                      std::string_view metric) {
  auto series = sum_metric_series(connection, date_from, date_to, std::nullopt);
  if (!series) return std::unexpected(series.error());
  std::vector<std::string> dates;
  const auto found = std::ranges::find(series->metrics, metric, &MetricDaySeries::Metric::metric);
  if (found == series->metrics.end()) return dates;
  for (std::size_t day = 0; day < series->dates.size(); ++day) {
    // The row count is tested, not the sum: a day whose values are all 0, or cancel out, still has
    // rows and keeps its column. The date can be moved out because the series is local and each
    // date is visited once.
    if (found->days[day].rows > 0) dates.push_back(std::move(series->dates[day]));
  }
  return dates;
}

// `date` is a view of the current row and must not be kept beyond its callback.
struct HeatRow {
  std::string_view date;
  std::int64_t product = 0;
  double value = 0;
};

// date, product, value.
std::expected<HeatRow, sqlite::Error> read_heat_row(const sqlite::Row& row) {
  HeatRow read;
  auto date = row.get<std::string_view>(0);
  if (!date) return std::unexpected(date.error());
  read.date = *date;
  auto product = row.get<std::int64_t>(1);
  if (!product) return std::unexpected(product.error());
  read.product = *product;
  auto value = row.get<double>(2);
  if (!value) return std::unexpected(value.error());
  read.value = *value;
  return read;
}

// Σ |value| of the metric per product that has a row of it in the period: the kept month cells of
// the months the period holds whole, the rows of the other days.
std::expected<std::map<std::int64_t, double>, sqlite::Error> product_weights(sqlite::Connection& connection,
                                                                            std::string_view date_from,
                                                                            std::string_view date_to,
                                                                            std::string_view metric) {
  // Keyed by product id. A product enters the map with its first cell or row, even when the value
  // is 0, so its keys are also the list of products the map shows.
  std::map<std::int64_t, double> weights;
  auto plan = plan_period_cells(connection, date_from, date_to);
  if (!plan) return std::unexpected(plan.error());
  // The whole months and the remaining day ranges add into the same weights, so they must not
  // overlap, or a day would count twice. A period without a whole month is read from rows alone.
  if (plan->has_months()) {
    auto cells = visit_month_cells_of(connection, plan->first_month, plan->last_month, metric,
                                      [&](const MonthCell& cell) { weights[cell.product] += cell.sums.abs_total; });
    if (!cells) return std::unexpected(cells.error());
  }
  for (const RowDays& days : plan->row_days) {
    auto rows = connection.visit_rows(
        "SELECT date, product_id, value FROM normalized_metrics WHERE date >= ?1 AND date <= ?2 AND metric = ?3",
        {days.from, days.to, metric}, read_heat_row,
        [&](const HeatRow& row) { weights[row.product] += std::abs(row.value); });
    if (!rows) return std::unexpected(rows.error());
  }
  return weights;
}

// Each product's name on its last row of the metric in the period.
std::expected<std::vector<std::string>, sqlite::Error> last_names_of_metric(sqlite::Connection& connection,
                                                                           std::string_view date_from,
                                                                           std::string_view date_to,
                                                                           std::string_view metric,
                                                                           std::span<const std::int64_t> products) {
  // Prepared once and bound again for each product; the descending order with LIMIT 1 makes the
  // latest row supply the name.
  auto last = connection.prepare(
      "SELECT product_name FROM normalized_metrics WHERE product_id = ?1 AND metric = ?2 AND date >= ?3 "
      "AND date <= ?4 ORDER BY date DESC LIMIT 1");
  if (!last) return std::unexpected(last.error());
  std::vector<std::string> names;
  for (std::int64_t product : products) {
    if (auto bound = last->bind({product, metric, date_from, date_to}); !bound) return std::unexpected(bound.error());
    auto stepped = last->step();
    if (!stepped) return std::unexpected(stepped.error());
    if (!*stepped) {
      // A product without a row gets an empty name instead of being left out, which keeps names
      // and products at the same positions.
      names.emplace_back();
      continue;
    }
    auto name = last->row().get<std::string>(0);
    if (!name) return std::unexpected(name.error());
    names.push_back(std::move(*name));
  }
  return names;
}

// "?n, ?n+1, ..." for `count` parameters after the `before` ones.
std::string placeholders(std::size_t before, std::size_t count) {
  // For example, 3 parameters after 1 give "?2, ?3, ?4"; a count of 0 gives an empty text.
  std::string list;
  for (std::size_t at = 1; at <= count; ++at) list += fmt::format("{}?{}", at == 1 ? "" : ", ", before + at);
  return list;
}

}  // namespace

const json::RecordTable& HeatMap::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"HeatMap", {
      field<&HeatMap::period_has_rows>("period_has_rows"),
      field<&HeatMap::dates>("dates"),
      field<&HeatMap::products>("products"),
      field<&HeatMap::names>("names"),
      field<&HeatMap::cells>("cells"),
  }};
  return table;
}

const json::RecordTable& HeatRange::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"HeatRange", {
      field<&HeatRange::min>("min"),
      field<&HeatRange::max>("max"),
  }};
  return table;
}

const json::RecordTable& HeatRows::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"HeatRows", {
      field<&HeatRows::dates>("dates"),
      field<&HeatRows::cells>("cells"),
  }};
  return table;
}

std::expected<HeatMap, sqlite::Error> read_heat_map(sqlite::Connection& connection, std::string_view date_from,
                                                    std::string_view date_to, std::string_view metric) {
  HeatMap map;
  auto any = connection.query_one("SELECT EXISTS (SELECT 1 FROM normalized_metrics WHERE date >= ?1 AND date <= ?2)",
                                  {date_from, date_to}, [](const sqlite::Row& row) { return row.get<std::int64_t>(0); });
  if (!any) return std::unexpected(any.error());
  // Asked of all metrics, so an empty map can be told apart: a period with no data at all, or one
  // that only lacks this metric.
  map.period_has_rows = *any != 0;
  auto dates = days_of_metric(connection, date_from, date_to, metric);
  if (!dates) return std::unexpected(dates.error());
  map.dates = std::move(*dates);
  auto weights = product_weights(connection, date_from, date_to, metric);
  if (!weights) return std::unexpected(weights.error());
  std::vector<std::pair<std::int64_t, double>> products(weights->begin(), weights->end());
  // Largest weight first. Equal weights fall back to the lower id, which makes the order the same
  // on every read, so pages cut from the list neither repeat nor miss a product while the data is
  // unchanged.
  std::ranges::sort(products, [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  });
  for (const auto& [product, weight] : products) map.products.push_back(product);
  auto names = last_names_of_metric(connection, date_from, date_to, metric, map.products);
  if (!names) return std::unexpected(names.error());
  map.names = std::move(*names);
  // first() requires a count within the span, so a list of 12 products is cut at 12, not at the
  // page size of 50.
  const std::size_t first_page = std::min(map.products.size(), heat_map_page);
  auto page = read_heat_rows(connection, date_from, date_to, metric,
                             std::span<const std::int64_t>(map.products).first(first_page));
  if (!page) return std::unexpected(page.error());
  // Only the cells are taken; the page's dates come from the same period and metric as map.dates.
  map.cells = std::move(page->cells);
  return map;
}

std::expected<HeatRange, sqlite::Error> read_heat_range(sqlite::Connection& connection, std::string_view date_from,
                                                        std::string_view date_to, std::string_view metric) {
  struct Extremes {
    double min = 0;
    double max = 0;
    std::int64_t rows = 0;
  };
  auto extremes = connection.query_one(
      "SELECT min(value), max(value), count(*) FROM normalized_metrics WHERE date >= ?1 AND date <= ?2 AND metric = ?3",
      {date_from, date_to, metric}, [](const sqlite::Row& row) -> std::expected<Extremes, sqlite::Error> {
        auto rows = row.get<std::int64_t>(2);
        if (!rows) return std::unexpected(rows.error());
        // Over no rows SQL's min and max are NULL, so the count is read first and the extremes are
        // left at 0.
        if (*rows == 0) return Extremes{};
        auto min = row.get<double>(0);
        if (!min) return std::unexpected(min.error());
        auto max = row.get<double>(1);
        if (!max) return std::unexpected(max.error());
        return Extremes{*min, *max, *rows};
      });
  if (!extremes) return std::unexpected(extremes.error());
  if (extremes->rows == 0) return HeatRange{};
  auto dates = days_of_metric(connection, date_from, date_to, metric);
  if (!dates) return std::unexpected(dates.error());
  auto products = product_weights(connection, date_from, date_to, metric);
  if (!products) return std::unexpected(products.error());
  HeatRange range{extremes->min, extremes->max};
  // A product's day without a row is a cell of 0. The rows, one a product-day at most, are fewer
  // than the products times the days when some product lacks a day.
  if (extremes->rows < static_cast<std::int64_t>(dates->size() * products->size())) {
    // With 4 products and 3 days the map has 12 cells; 10 rows leave two of them at 0, so a range
    // of 5 to 80 becomes 0 to 80, and one of -9 to -2 becomes -9 to 0. With all 12 rows present
    // the range stays as read.
    range.min = std::min(range.min, 0.0);
    range.max = std::max(range.max, 0.0);
  }
  return range;
}

std::expected<HeatRows, sqlite::Error> read_heat_rows(sqlite::Connection& connection, std::string_view date_from,
                                                      std::string_view date_to, std::string_view metric,
                                                      std::span<const std::int64_t> products) {
  HeatRows heat;
  auto dates = days_of_metric(connection, date_from, date_to, metric);
  if (!dates) return std::unexpected(dates.error());
  heat.dates = std::move(*dates);
  // Shaped before the early return below, so there is one row of cells for each product asked for
  // even when no day has the metric. Cells without a database row keep this 0.
  heat.cells.assign(products.size(), std::vector<double>(heat.dates.size(), 0));
  if (products.empty() || heat.dates.empty()) return heat;
  std::unordered_map<std::int64_t, std::size_t> rows_of;
  // The ids should be distinct: emplace keeps the first place of a repeated id, and the later row
  // of cells would stay 0.
  for (std::size_t at = 0; at < products.size(); ++at) rows_of.emplace(products[at], at);
  // The order of the values must match the numbering in the statement: the metric, then the dates,
  // then the products. With 3 dates and 2 products these are ?1, ?2 to ?4 and ?5 to ?6.
  std::vector<sqlite::Param> params{metric};
  for (const std::string& date : heat.dates) params.emplace_back(date);
  for (std::int64_t product : products) params.emplace_back(product);
  const std::string sql = fmt::format(
      "SELECT date, product_id, value FROM normalized_metrics WHERE metric = ?1 AND date IN ({}) AND product_id IN ({})",
      placeholders(1, heat.dates.size()), placeholders(1 + heat.dates.size(), products.size()));
  auto rows = connection.visit_rows(sql, std::span<const sqlite::Param>(params), read_heat_row, [&](const HeatRow& row) {
    const auto found = rows_of.find(row.product);
    if (found == rows_of.end()) return;
    // The statement returns only dates from heat.dates, which are in order, so lower_bound lands
    // on the date itself.
    const auto day = std::ranges::lower_bound(heat.dates, row.date) - heat.dates.begin();
    heat.cells[found->second][static_cast<std::size_t>(day)] = row.value;
  });
  if (!rows) return std::unexpected(rows.error());
  return heat;
}

}  // namespace quillon::analytics
