#include "app/analytics/reads/data_page/metric_rows.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <deque>
#include <iterator>
#include <map>
#include <set>

#include <fmt/format.h>

#include "app/analytics/reads/data_page/number_text.h"
#include "app/analytics/store/metric_sums/sums_reads.h"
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

// The statement's text and its parameters, whose texts live as long as the builder.
class Statement {
 public:
  std::string param(std::string text) {
    texts_.push_back(std::move(text));
    params_.emplace_back(std::string_view(texts_.back()));
    return placeholder();
  }
  std::string param(std::int64_t value) {
    params_.emplace_back(value);
    return placeholder();
  }
  std::string param(double value) {
    params_.emplace_back(value);
    return placeholder();
  }
  sqlite::Params params() const { return std::span<const sqlite::Param>(params_); }

 private:
  std::string placeholder() const { return fmt::format("?{}", params_.size()); }

  std::deque<std::string> texts_;
  std::vector<sqlite::Param> params_;
};

template <class T>
std::string json_list(const std::vector<T>& values) {
  auto text = json::write(values);
  return text ? *text : "[]";
}

// The row's value of `column` as a parameter (ranked texts excepted).
std::string boundary_param(Statement& statement, const NormalizedMetricRow& row, std::string_view column) {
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

std::expected<std::vector<std::string>, sqlite::Error> distinct_texts(sqlite::Connection& connection,
                                                                      std::string_view sql) {
  return connection.query_rows(sql, {}, sqlite::first_column<std::string>);
}

// The conditions of the period, the search and the filters, on `m`.
std::expected<std::string, sqlite::Error> where_of(sqlite::Connection& connection, const MetricRowsQuery& query,
                                                   Statement& statement) {
  std::string where = fmt::format("m.date >= {} AND m.date <= {}", statement.param(query.date_from),
                                  statement.param(query.date_to));
  const std::string needle = text::full_lower_case(query.search);
  if (!needle.empty()) {
    // The names and metrics that hold the text, of the whole table (the period narrows the rows).
    auto names = distinct_texts(connection, "SELECT DISTINCT product_name FROM normalized_metrics");
    if (!names) return std::unexpected(names.error());
    auto metrics = distinct_texts(connection, "SELECT DISTINCT metric FROM normalized_metrics");
    if (!metrics) return std::unexpected(metrics.error());
    std::erase_if(*names, [&](const std::string& name) { return !contains(name, needle); });
    std::erase_if(*metrics, [&](const std::string& metric) { return !contains(metric, needle); });
    where += fmt::format(
        " AND (m.product_name IN (SELECT value FROM json_each({})) OR m.metric IN (SELECT value FROM json_each({}))"
        " OR instr(CAST(m.product_id AS TEXT), {}) > 0)",
        statement.param(json_list(*names)), statement.param(json_list(*metrics)), statement.param(needle));
  }
  for (const MetricRowsFilter& filter : query.filters) {
    if (filter.values.empty()) continue;
    const ColumnSpec& spec = *spec_of(filter.column);
    std::string list;
    if (spec.kind == Kind::integer) {
      std::vector<std::int64_t> ids;
      for (const std::string& text : filter.values) {
        std::int64_t id = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
        if (error == std::errc() && end == text.data() + text.size() && std::to_string(id) == text) ids.push_back(id);
      }
      list = json_list(ids);
    } else if (spec.kind == Kind::real) {
      // Only a text the interface writes for some number names that number.
      std::vector<double> numbers;
      for (const std::string& text : filter.values) {
        double number = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        if (error == std::errc() && end == text.data() + text.size() && script_number_text(number) == text) {
          numbers.push_back(number);
        }
      }
      list = json_list(numbers);
    } else {
      list = json_list(filter.values);
    }
    where += fmt::format(" AND m.{} IN (SELECT value FROM json_each({}))", spec.name, statement.param(list));
  }
  return where;
}

// `a op b` over the keys from `from` on: a lexicographic comparison with each key's direction.
std::string after_condition(const std::vector<OrderKey>& keys, const std::vector<std::string>& bounds,
                            bool forward) {
  std::string any;
  std::string equal_before;
  for (std::size_t at = 0; at < keys.size(); ++at) {
    const bool greater = forward != keys[at].descending;
    const std::string step = fmt::format("{}{} {} {}", equal_before, keys[at].expression, greater ? ">" : "<", bounds[at]);
    any += fmt::format("{}({})", any.empty() ? "" : " OR ", step);
    equal_before += fmt::format("{} = {} AND ", keys[at].expression, bounds[at]);
  }
  return any;
}

// A product and a name its rows take.
struct ProductName {
  std::int64_t product_id = 0;
  std::string name;
};

// The names each product of the period takes in the period: the products from the kept sums, each
// product's names stepped through the (product_id, product_name) index, each name kept when a row
// of the period has it (found through the (product_id, date) index), so that the year's rows are
// never read whole.
std::expected<std::vector<ProductName>, sqlite::Error> period_product_names(sqlite::Connection& connection,
                                                                         std::string_view date_from,
                                                                         std::string_view date_to) {
  auto products = sum_metrics_by_product(connection, date_from, date_to);
  if (!products) return std::unexpected(products.error());
  std::vector<std::int64_t> ids;
  for (const ProductMetricCell& cell : products->cells) {
    if (ids.empty() || ids.back() != cell.product_id) ids.push_back(cell.product_id);
  }
  const std::string listed = json_list(ids);
  return connection.query_rows(
      "WITH RECURSIVE names(product_id, name) AS ("
      " SELECT p.value, (SELECT min(product_name) FROM normalized_metrics WHERE product_id = p.value)"
      " FROM json_each(?3) p"
      " UNION ALL"
      " SELECT n.product_id, (SELECT min(product_name) FROM normalized_metrics"
      "  WHERE product_id = n.product_id AND product_name > n.name)"
      " FROM names n WHERE n.name IS NOT NULL)"
      " SELECT product_id, name FROM names n WHERE name IS NOT NULL AND EXISTS ("
      "  SELECT 1 FROM normalized_metrics m INDEXED BY idx_nm_product_day"
      "  WHERE m.product_id = n.product_id AND m.date >= ?1 AND m.date <= ?2 AND m.product_name = n.name)",
      {date_from, date_to, std::string_view(listed)},
      [](const sqlite::Row& row) -> std::expected<ProductName, sqlite::Error> {
        auto product = row.get<std::int64_t>(0);
        if (!product) return std::unexpected(product.error());
        auto name = row.get<std::string>(1);
        if (!name) return std::unexpected(name.error());
        return ProductName{*product, std::move(*name)};
      });
}

}  // namespace

const json::RecordTable& MetricRowsFilter::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"MetricRowsFilter", {
      field<&MetricRowsFilter::column>("column"),
      field<&MetricRowsFilter::values>("values"),
  }};
  return table;
}

const json::RecordTable& MetricRowsSortKey::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"MetricRowsSortKey", {
      field<&MetricRowsSortKey::column>("column"),
      field<&MetricRowsSortKey::direction>("direction"),
      field<&MetricRowsSortKey::order>("order", defaulted_or_null),
  }};
  return table;
}

const json::RecordTable& MetricRowsQuery::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"MetricRowsQuery", {
      field<&MetricRowsQuery::date_from>("dateFrom"),
      field<&MetricRowsQuery::date_to>("dateTo"),
      field<&MetricRowsQuery::search>("search", defaulted_or_null),
      field<&MetricRowsQuery::filters>("filters", defaulted_or_null),
      field<&MetricRowsQuery::sort>("sort", defaulted_or_null),
  }};
  return table;
}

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

std::optional<std::string> metric_rows_query_problem(const MetricRowsQuery& query) {
  for (const MetricRowsFilter& filter : query.filters) {
    if (!is_metric_row_column(filter.column)) return fmt::format("Неизвестная колонка: {}", filter.column);
  }
  for (const MetricRowsSortKey& key : query.sort) {
    if (!is_metric_row_column(key.column)) return fmt::format("Неизвестная колонка: {}", key.column);
    if (key.direction != "asc" && key.direction != "desc") {
      return fmt::format("Неизвестное направление сортировки: {}", key.direction);
    }
  }
  return std::nullopt;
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
                                                                        const MetricRowsQuery& query, PageStart start,
                                                                        const NormalizedMetricRow* boundary,
                                                                        std::size_t limit, const RankGroup* group) {
  Statement statement;
  std::string with;
  std::string joins;
  std::vector<OrderKey> keys;
  for (const MetricRowsSortKey& key : query.sort) {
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
                          after_condition(keys, bounds, forward));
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
                                                                         const MetricRowsQuery& query) {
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
    sqlite::Connection& connection, const MetricRowsQuery& query, PageStart start,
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


std::expected<MetricRowCounts, sqlite::Error> read_metric_row_counts(sqlite::Connection& connection,
                                                                     const MetricRowsQuery& query) {
  MetricRowCounts counts;
  auto sums = sum_metrics(connection, query.date_from, query.date_to, std::nullopt);
  if (!sums) return std::unexpected(sums.error());
  for (const MetricSums& metric : *sums) counts.loaded += metric.sums.rows;
  const bool narrowed = !text::full_lower_case(query.search).empty() ||
                        std::ranges::any_of(query.filters, [](const MetricRowsFilter& filter) { return !filter.values.empty(); });
  if (!narrowed) {
    counts.shown = counts.loaded;
    return counts;
  }
  Statement statement;
  auto where = where_of(connection, query, statement);
  if (!where) return std::unexpected(where.error());
  auto shown = connection.query_one(fmt::format("SELECT count(*) FROM normalized_metrics m WHERE {}", *where),
                                    statement.params(), sqlite::first_column<std::int64_t>);
  if (!shown) return std::unexpected(shown.error());
  counts.shown = *shown;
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
