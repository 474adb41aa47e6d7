#include "app/analytics/reads/data_page/metric_rows.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <deque>
#include <iterator>
#include <map>
#include <set>
#include <span>

#include <fmt/format.h>

#include "app/analytics/reads/data_page/number_text.h"
#include "app/analytics/reads/data_page/period_steps.h"
#include "app/analytics/store/metric_sums/sums_reads.h"
#include "app/analytics/store/normalized_metrics.h"
#include "core/json/json.h"
#include "core/json/record.h"
#include "core/text/unicode_case.h"

namespace quillon::analytics {
namespace {

using market::NormalizedMetricRow;

enum class Kind { day, integer, real, text };

struct ColumnSpec {
  std::string_view name;
  Kind kind;
};

constexpr std::array<ColumnSpec, 7> columns = {{
    {"date", Kind::day},
    {"product_id", Kind::integer},
    {"product_name", Kind::text},
    {"metric", Kind::text},
    {"value", Kind::real},
    {"unit", Kind::text},
    {"source", Kind::text},
}};

const ColumnSpec* spec_of(std::string_view column) {
  const auto found = std::ranges::find(columns, column, &ColumnSpec::name);
  return found == columns.end() ? nullptr : &*found;
}

// A rank past every value a key's order lists.
constexpr std::int64_t unlisted_rank = INT_MAX;

// The row's value of `column` as a parameter (ranked texts excepted).
std::string boundary_param(SqlWithParams& statement, const NormalizedMetricRow& row, std::string_view column) {
  if (column == "date") return statement.param(row.date);
  if (column == "product_id") return statement.param(row.product_id);
  if (column == "value") return statement.param(row.value);
  if (column == "product_name") return statement.param(row.product_name);
  if (column == "metric") return statement.param(row.metric);
  if (column == "unit") return statement.param(row.unit);
  return statement.param(row.source);
}

const std::string& text_of(const NormalizedMetricRow& row, std::string_view column) {
  if (column == "product_name") return row.product_name;
  if (column == "metric") return row.metric;
  if (column == "unit") return row.unit;
  if (column == "source") return row.source;
  return row.date;
}

// One key of the order: its expression, its direction, and how the boundary's value is bound.
struct OrderKey {
  std::string expression;
  bool descending = false;
  std::string column;
  const std::vector<std::string>* order = nullptr;  // for a ranked text
};

// The lower-cased search text is in `text` lower-cased.
bool contains(std::string_view text, const std::string& needle) {
  return text::full_lower_case(text).find(needle) != std::string::npos;
}


std::vector<std::string> key_expressions(const std::vector<OrderKey>& keys) {
  std::vector<std::string> expressions;
  for (const OrderKey& key : keys) expressions.push_back(key.expression);
  return expressions;
}

std::vector<bool> key_directions(const std::vector<OrderKey>& keys) {
  std::vector<bool> descending;
  for (const OrderKey& key : keys) descending.push_back(key.descending);
  return descending;
}

// A product and a name its rows take.
struct ProductName {
  std::int64_t product_id = 0;
  std::string name;
};

std::expected<std::vector<ProductName>, sqlite::Error> period_product_names(sqlite::Connection& connection,
                                                                                  std::string_view date_from,
                                                                                  std::string_view date_to);

// The conditions of the period (or of one month of it), the search and the filters, on `m`. The
// names and metrics that hold the search text are those of the period, from the products' names
// and the kept sums' metrics, never a read of the period's rows.
std::expected<std::string, sqlite::Error> where_of(sqlite::Connection& connection, const DataRowsQuery& query,
                                                   SqlWithParams& statement, const PeriodStep* month = nullptr) {
  const std::string first = month ? month->first : query.date_from;
  const std::string end = month ? month->end : query.date_to;
  std::string where = fmt::format("m.date >= {} AND m.date {} {}", statement.param(first),
                                  !month || month->end_included ? "<=" : "<", statement.param(end));
  const std::string needle = text::full_lower_case(query.search);
  if (!needle.empty()) {
    auto products = period_product_names(connection, first, end);
    if (!products) return std::unexpected(products.error());
    std::vector<std::string> names;
    for (const auto& product : *products) {
      if (contains(product.name, needle)) names.push_back(product.name);
    }
    auto sums = sum_metrics(connection, first, end, std::nullopt);
    if (!sums) return std::unexpected(sums.error());
    std::vector<std::string> metrics;
    for (const MetricSums& metric : *sums) {
      if (contains(metric.metric, needle)) metrics.push_back(metric.metric);
    }
    where += fmt::format(
        " AND (m.product_name IN (SELECT value FROM json_each({})) OR m.metric IN (SELECT value FROM json_each({}))"
        " OR instr(CAST(m.product_id AS TEXT), {}) > 0)",
        statement.param(json_list(names)), statement.param(json_list(metrics)), statement.param(needle));
  }
  for (const DataRowsFilter& filter : query.filters) {
    if (filter.values.empty()) continue;
    const ColumnSpec& spec = *spec_of(filter.column);
    const std::string list = filter_value_list(
        spec.kind == Kind::integer ? ValueKind::integer : spec.kind == Kind::real ? ValueKind::real : ValueKind::text, filter.values);
    where += fmt::format(" AND m.{} IN (SELECT value FROM json_each({}))", spec.name, statement.param(list));
  }
  return where;
}



// Whether every stored row lies in the period (the page's period opens on the stored days): then
// every name a product takes is one of the period's, and the rows of a name are counted from the
// (product_id, product_name) index alone, without reading their days.
std::expected<bool, sqlite::Error> holds_every_row(sqlite::Connection& connection, std::string_view date_from,
                                                   std::string_view date_to) {
  auto range = get_metrics_date_range(connection);
  if (!range) return std::unexpected(range.error());
  return !range->min.empty() && range->min >= date_from && range->max <= date_to;
}

// The names each product takes in the period: the products that have rows, and each product's
// names, stepped through the (product_id, product_name) index; each name kept when a row of the
// period has it (found through the (product_id, date) index) unless the period holds every row, so
// that the year's rows are never read whole.
std::expected<std::vector<ProductName>, sqlite::Error> period_product_names(sqlite::Connection& connection,
                                                                         std::string_view date_from,
                                                                         std::string_view date_to) {
  auto every_row = holds_every_row(connection, date_from, date_to);
  if (!every_row) return std::unexpected(every_row.error());
  const std::array<sqlite::Param, 2> period = {date_from, date_to};
  return connection.query_rows(
      fmt::format(
          "WITH RECURSIVE products(id) AS ("
          " SELECT min(product_id) FROM normalized_metrics"
          " UNION ALL"
          " SELECT (SELECT min(product_id) FROM normalized_metrics WHERE product_id > p.id) FROM products p"
          " WHERE p.id IS NOT NULL),"
          " names(product_id, name) AS ("
          " SELECT p.id, (SELECT min(product_name) FROM normalized_metrics WHERE product_id = p.id)"
          " FROM products p WHERE p.id IS NOT NULL"
          " UNION ALL"
          " SELECT n.product_id, (SELECT min(product_name) FROM normalized_metrics"
          "  WHERE product_id = n.product_id AND product_name > n.name)"
          " FROM names n WHERE n.name IS NOT NULL)"
          " SELECT product_id, name FROM names n WHERE name IS NOT NULL{}",
          *every_row ? ""
                     : " AND EXISTS (SELECT 1 FROM normalized_metrics m INDEXED BY idx_nm_product_day"
                       "  WHERE m.product_id = n.product_id AND m.date >= ?1 AND m.date <= ?2 AND m.product_name = n.name)"),
      std::span<const sqlite::Param>(period).first(*every_row ? 0 : 2),
      [](const sqlite::Row& row) -> std::expected<ProductName, sqlite::Error> {
        auto product = row.get<std::int64_t>(0);
        if (!product) return std::unexpected(product.error());
        auto name = row.get<std::string>(1);
        if (!name) return std::unexpected(name.error());
        return ProductName{*product, std::move(*name)};
      });
}

}  // namespace

const json::RecordTable& MetricRowCounts::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"MetricRowCounts", {
      field<&MetricRowCounts::loaded>("loaded"),
      field<&MetricRowCounts::shown>("shown"),
  }};
  return table;
}

const json::RecordTable& MetricColumnValues::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"MetricColumnValues", {
      field<&MetricColumnValues::values>("values"),
      field<&MetricColumnValues::complete>("complete"),
  }};
  return table;
}

bool is_metric_row_column(std::string_view column) { return spec_of(column) != nullptr; }

std::optional<std::string> metric_rows_query_problem(const DataRowsQuery& query) {
  return query_problem(query, is_metric_row_column);
}

namespace {

// The rows of one rank of the first key (a product name's, or those of the names its order leaves
// out): the products that take those names in the period, and the names.
struct RankGroup {
  std::int64_t rank = 0;
  std::vector<std::int64_t> ids;
  std::vector<std::string> names;
};

// At most `limit` rows in the order the page walks (backward from the boundary or the end when
// `start` is `before` or `last`); only those of `group` when given, read through the product index.
std::expected<std::vector<NormalizedMetricRow>, sqlite::Error> page_rows(sqlite::Connection& connection,
                                                                        const DataRowsQuery& query, PageStart start,
                                                                        const NormalizedMetricRow* boundary,
                                                                        std::size_t limit, const RankGroup* group) {
  SqlWithParams statement;
  std::string with;
  std::string joins;
  std::vector<OrderKey> keys;
  for (const DataRowsSortKey& key : query.sort) {
    const ColumnSpec& spec = *spec_of(key.column);
    OrderKey order{fmt::format("m.{}", spec.name), key.direction == "desc", key.column};
    if (group && keys.empty()) {
      order.expression = statement.param(group->rank);
      order.order = &key.order;
    } else if (spec.kind == Kind::text && !key.order.empty()) {
      const std::string rank = fmt::format("r{}", keys.size());
      with += fmt::format("{}{}(value, rank) AS MATERIALIZED (SELECT value, CAST(key AS INTEGER) FROM json_each({}))",
                          with.empty() ? "WITH " : ", ", rank, statement.param(json_list(key.order)));
      joins += fmt::format(" LEFT JOIN {0} ON {0}.value = m.{1}", rank, spec.name);
      order.expression = fmt::format("COALESCE({}.rank, {})", rank, unlisted_rank);
      order.order = &key.order;
    }
    keys.push_back(std::move(order));
  }
  for (std::string_view column : {"date", "product_id", "metric"}) keys.push_back({fmt::format("m.{}", column), false, std::string(column)});

  auto where = where_of(connection, query, statement);
  if (!where) return std::unexpected(where.error());
  if (group) {
    *where += fmt::format(" AND m.product_id IN (SELECT value FROM json_each({})) AND m.product_name IN (SELECT value FROM json_each({}))",
                          statement.param(json_list(group->ids)), statement.param(json_list(group->names)));
  }
  const bool forward = start == PageStart::first || start == PageStart::after;
  if ((start == PageStart::after || start == PageStart::before) && boundary) {
    std::vector<std::string> bounds;
    for (const OrderKey& key : keys) {
      if (key.order) {
        const auto& listed = *key.order;
        const auto found = std::ranges::find(listed, text_of(*boundary, key.column));
        bounds.push_back(statement.param(found == listed.end() ? unlisted_rank
                                                               : static_cast<std::int64_t>(found - listed.begin())));
      } else {
        bounds.push_back(boundary_param(statement, *boundary, key.column));
      }
    }
    // The first key's bound narrows the rows an index can start from.
    const bool up = forward != keys[0].descending;
    *where += fmt::format(" AND {} {} {} AND ({})", keys[0].expression, up ? ">=" : "<=", bounds[0],
                          after_condition(key_expressions(keys), key_directions(keys), bounds, forward));
  }
  std::string order_by;
  for (const OrderKey& key : keys) {
    const bool descending = forward ? key.descending : !key.descending;
    order_by += fmt::format("{}{} {}", order_by.empty() ? "" : ", ", key.expression, descending ? "DESC" : "ASC");
  }
  const std::string sql = fmt::format(
      "{} SELECT m.date, m.product_id, m.product_name, m.metric, m.value, m.unit, m.source "
      "FROM normalized_metrics m{}{} WHERE {} ORDER BY {} LIMIT {}",
      with, group ? " INDEXED BY idx_nm_product_day" : "", joins, *where, order_by, statement.param(static_cast<std::int64_t>(limit)));
  auto rows = connection.query_rows(sql, statement.params(), [](const sqlite::Row& row) -> std::expected<NormalizedMetricRow, sqlite::Error> {
    NormalizedMetricRow read;
    auto date = row.get<std::string>(0);
    if (!date) return std::unexpected(date.error());
    auto product = row.get<std::int64_t>(1);
    if (!product) return std::unexpected(product.error());
    auto name = row.get<std::string>(2);
    if (!name) return std::unexpected(name.error());
    auto metric = row.get<std::string>(3);
    if (!metric) return std::unexpected(metric.error());
    auto value = row.get<double>(4);
    if (!value) return std::unexpected(value.error());
    auto unit = row.get<std::string>(5);
    if (!unit) return std::unexpected(unit.error());
    auto source = row.get<std::string>(6);
    if (!source) return std::unexpected(source.error());
    return NormalizedMetricRow{std::move(*date), *product, std::move(*name), std::move(*metric), *value,
                               std::move(*unit), std::move(*source)};
  });
  return rows;
}

// The groups of the rows by the rank of their name in the first key's order, by rank; none when the
// first key is not the product name by a given order, or the order lists a name twice.
std::expected<std::vector<RankGroup>, sqlite::Error> product_name_groups(sqlite::Connection& connection,
                                                                         const DataRowsQuery& query) {
  if (query.sort.empty() || query.sort[0].column != "product_name" || query.sort[0].order.empty()) {
    return std::vector<RankGroup>{};
  }
  std::map<std::string_view, std::int64_t> rank_of;
  for (const std::string& name : query.sort[0].order) {
    if (!rank_of.emplace(name, static_cast<std::int64_t>(rank_of.size())).second) return std::vector<RankGroup>{};
  }
  auto names = period_product_names(connection, query.date_from, query.date_to);
  if (!names) return std::unexpected(names.error());
  std::map<std::int64_t, RankGroup> groups;
  for (const ProductName& name : *names) {
    const auto found = rank_of.find(name.name);
    const std::int64_t rank = found == rank_of.end() ? unlisted_rank : found->second;
    RankGroup& group = groups[rank];
    group.rank = rank;
    if (std::ranges::find(group.ids, name.product_id) == group.ids.end()) group.ids.push_back(name.product_id);
    if (std::ranges::find(group.names, name.name) == group.names.end()) group.names.push_back(name.name);
  }
  std::vector<RankGroup> ranked;
  for (auto& [rank, group] : groups) ranked.push_back(std::move(group));
  return ranked;
}

}  // namespace

// Sorted by product name first, the page is read a name at a time from the product index, in the
// order of the names' ranks, until it is full: the products are few, and the date index would
// read the whole period to rank every row. (A search keeps the single statement: its lists of names
// and metrics are read once.)
std::expected<std::vector<NormalizedMetricRow>, sqlite::Error> read_metric_rows_page(
    sqlite::Connection& connection, const DataRowsQuery& query, PageStart start,
    const NormalizedMetricRow* boundary, std::size_t limit) {
  const bool forward = start == PageStart::first || start == PageStart::after;
  auto groups = text::full_lower_case(query.search).empty() ? product_name_groups(connection, query)
                                                            : std::vector<RankGroup>{};
  if (!groups) return std::unexpected(groups.error());
  std::vector<NormalizedMetricRow> rows;
  if (groups->empty()) {
    auto read = page_rows(connection, query, start, boundary, limit, nullptr);
    if (!read) return std::unexpected(read.error());
    rows = std::move(*read);
  } else {
    const bool up = forward != (query.sort[0].direction == "desc");
    if (!up) std::ranges::reverse(*groups);
    std::optional<std::int64_t> bound;
    if ((start == PageStart::after || start == PageStart::before) && boundary) {
      const auto& listed = query.sort[0].order;
      const auto found = std::ranges::find(listed, boundary->product_name);
      bound = found == listed.end() ? unlisted_rank : static_cast<std::int64_t>(found - listed.begin());
    }
    for (const RankGroup& group : *groups) {
      if (rows.size() >= limit) break;
      if (bound && (up ? group.rank < *bound : group.rank > *bound)) continue;
      auto read = page_rows(connection, query, start, boundary, limit - rows.size(), &group);
      if (!read) return std::unexpected(read.error());
      std::ranges::move(*read, std::back_inserter(rows));
    }
  }
  if (!forward) std::ranges::reverse(rows);
  return rows;
}


// The rows of `product` in the period that take one of `names`, but those of `metrics` (counted
// whole): through the product's days, or, in a period that holds `every_row`, through the names'
// index, which alone answers where no metric is left out.
std::expected<std::int64_t, sqlite::Error> count_named(sqlite::Connection& connection, const DataRowsQuery& query,
                                                       bool every_row, std::int64_t product,
                                                       const std::vector<std::string>& names,
                                                       const std::vector<std::string>& metrics) {
  const std::string sql = fmt::format(
      "SELECT count(*) FROM normalized_metrics INDEXED BY {} WHERE product_id = ?1{} "
      "AND product_name IN (SELECT value FROM json_each(?4)){}",
      every_row ? "idx_nm_product_name" : "idx_nm_product_day", every_row ? "" : " AND date >= ?2 AND date <= ?3",
      metrics.empty() ? "" : " AND metric NOT IN (SELECT value FROM json_each(?5))");
  const std::string named = json_list(names);
  const std::string left_out = json_list(metrics);
  const std::array<sqlite::Param, 5> params = {product, query.date_from, query.date_to, named, left_out};
  return connection.query_one(sql, std::span<const sqlite::Param>(params).first(metrics.empty() ? 4 : 5),
                              sqlite::first_column<std::int64_t>);
}

// The rows of the period's cells whose metric is one of `metrics` or whose product one of `whole`
// (ids in order), from the period's cells of each product and metric.
std::expected<std::int64_t, sqlite::Error> count_whole_cells(sqlite::Connection& connection, const DataRowsQuery& query,
                                                             const std::vector<std::int64_t>& whole,
                                                             const std::vector<std::string>& metrics) {
  auto cells = sum_metrics_by_product(connection, query.date_from, query.date_to);
  if (!cells) return std::unexpected(cells.error());
  std::vector<bool> metric_holds;
  for (const std::string& metric : cells->metrics) {
    metric_holds.push_back(std::ranges::find(metrics, metric) != metrics.end());
  }
  std::int64_t rows = 0;
  for (const ProductMetricCell& cell : cells->cells) {
    if (metric_holds[cell.metric] || std::ranges::binary_search(whole, cell.product_id)) rows += cell.rows;
  }
  return rows;
}

// The rows the search alone lets through: a product counts whole where its id or every name it
// takes in the period holds the text, a metric where it holds it; a product of which only some
// names hold it (one renamed, say) has its rows of those names counted through its index. Where no
// metric holds the text, the whole products' rows are counted alone, by their kept month cells
// and the index; else from the period's cells of each product and metric.
std::expected<std::int64_t, sqlite::Error> count_searched(sqlite::Connection& connection, const DataRowsQuery& query,
                                                          const std::vector<MetricSums>& period) {
  const std::string needle = text::full_lower_case(query.search);
  auto every_row = holds_every_row(connection, query.date_from, query.date_to);
  if (!every_row) return std::unexpected(every_row.error());
  auto names = period_product_names(connection, query.date_from, query.date_to);
  if (!names) return std::unexpected(names.error());
  std::map<std::int64_t, std::pair<std::vector<std::string>, bool>> products;  // the names that hold it; all do
  for (const ProductName& name : *names) {
    auto& [held, all] = products.try_emplace(name.product_id, std::vector<std::string>{}, true).first->second;
    if (contains(name.name, needle)) held.push_back(name.name);
    else all = false;
  }
  std::vector<std::string> held_metrics;
  for (const MetricSums& metric : period) {
    if (contains(metric.metric, needle)) held_metrics.push_back(metric.metric);
  }
  std::vector<std::int64_t> whole;
  std::vector<std::int64_t> partly;
  for (const auto& [product, held] : products) {
    if (std::to_string(product).find(needle) != std::string::npos || held.second) whole.push_back(product);
    else if (!held.first.empty()) partly.push_back(product);
  }
  auto shown = held_metrics.empty() ? count_product_rows(connection, query.date_from, query.date_to, whole)
                                    : count_whole_cells(connection, query, whole, held_metrics);
  if (!shown) return std::unexpected(shown.error());
  for (std::int64_t product : partly) {
    auto of_names = count_named(connection, query, *every_row, product, products.at(product).first, held_metrics);
    if (!of_names) return std::unexpected(of_names.error());
    *shown += *of_names;
  }
  return shown;
}

// The period's rows from the kept sums, and those the search lets through; those the filters let
// through counted a month at a time, each month under one hold of the lock.
std::expected<MetricRowCounts, sqlite::Error> read_metric_row_counts(db::Database& database,
                                                                     const DataRowsQuery& query) {
  MetricRowCounts counts;
  auto sums = database.with_connection(
      [&](sqlite::Connection& connection) { return sum_metrics(connection, query.date_from, query.date_to, std::nullopt); });
  if (!sums) return std::unexpected(sums.error());
  for (const MetricSums& metric : *sums) counts.loaded += metric.sums.rows;
  const bool narrowed = !text::full_lower_case(query.search).empty() ||
                        std::ranges::any_of(query.filters, [](const DataRowsFilter& filter) { return !filter.values.empty(); });
  if (!narrowed) {
    counts.shown = counts.loaded;
    return counts;
  }
  if (std::ranges::none_of(query.filters, [](const DataRowsFilter& filter) { return !filter.values.empty(); })) {
    auto searched =
        database.with_connection([&](sqlite::Connection& connection) { return count_searched(connection, query, *sums); });
    if (!searched) return std::unexpected(searched.error());
    counts.shown = *searched;
    return counts;
  }
  for (const PeriodStep& month : month_steps(query.date_from, query.date_to)) {
    auto shown = database.with_connection([&](sqlite::Connection& connection) -> std::expected<std::int64_t, sqlite::Error> {
      SqlWithParams statement;
      auto where = where_of(connection, query, statement, &month);
      if (!where) return std::unexpected(where.error());
      return connection.query_one(fmt::format("SELECT count(*) FROM normalized_metrics m WHERE {}", *where),
                                  statement.params(), sqlite::first_column<std::int64_t>);
    });
    if (!shown) return std::unexpected(shown.error());
    counts.shown += *shown;
  }
  return counts;
}

std::expected<MetricColumnValues, sqlite::Error> read_metric_column_values(sqlite::Connection& connection,
                                                                           std::string_view date_from,
                                                                           std::string_view date_to,
                                                                           std::string_view column) {
  MetricColumnValues answer;
  std::set<std::string> values;
  if (column == "date") {
    auto days = sum_metric_series(connection, date_from, date_to, std::nullopt);
    if (!days) return std::unexpected(days.error());
    for (std::string& date : days->dates) values.insert(std::move(date));
  } else if (column == "metric") {
    auto sums = sum_metrics(connection, date_from, date_to, std::nullopt);
    if (!sums) return std::unexpected(sums.error());
    for (MetricSums& metric : *sums) values.insert(std::move(metric.metric));
  } else if (column == "product_id") {
    auto products = sum_metrics_by_product(connection, date_from, date_to);
    if (!products) return std::unexpected(products.error());
    for (const ProductMetricCell& cell : products->cells) values.insert(std::to_string(cell.product_id));
  } else if (column == "value") {
    auto visited = connection.visit_rows(
        "SELECT DISTINCT value FROM normalized_metrics WHERE date >= ?1 AND date <= ?2", {date_from, date_to},
        sqlite::first_column<double>, [&](double value) {
          if (values.size() <= metric_column_values_cap) values.insert(script_number_text(value));
        });
    if (!visited) return std::unexpected(visited.error());
  } else if (column == "product_name") {
    auto names = period_product_names(connection, date_from, date_to);
    if (!names) return std::unexpected(names.error());
    for (ProductName& name : *names) values.insert(std::move(name.name));
  } else {
    const ColumnSpec* spec = spec_of(column);
    if (!spec) return answer;
    auto texts = connection.query_rows(
        fmt::format("SELECT DISTINCT {0} FROM normalized_metrics WHERE date >= ?1 AND date <= ?2 ORDER BY {0} LIMIT ?3",
                    spec->name),
        {date_from, date_to, static_cast<std::int64_t>(metric_column_values_cap + 1)}, sqlite::first_column<std::string>);
    if (!texts) return std::unexpected(texts.error());
    values.insert(texts->begin(), texts->end());
  }
  answer.complete = values.size() <= metric_column_values_cap;
  for (const std::string& value : values) {
    if (answer.values.size() == metric_column_values_cap) break;
    answer.values.push_back(value);
  }
  return answer;
}

}  // namespace quillon::analytics
