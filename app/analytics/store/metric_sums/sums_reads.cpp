/*
 * Answers questions about a period of dates from the kept sums where they can, and from the rows
 * of normalized_metrics otherwise. Each read first asks whether sums are kept. Totals over all
 * products come from the day cells, and the same questions about one product from the rows. Reads
 * that tell products apart take whole months from the month cells and the cut months at the ends
 * from the rows, as plan_period() divides them. Both ways fill the same structures, so the caller
 * does not see which one was taken.
 */
#include "app/analytics/store/metric_sums/sums_reads.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <numeric>
#include <unordered_map>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "app/analytics/store/metric_sums/month_cells.h"
#include "app/analytics/store/metric_sums/sum_deltas.h"
#include "app/analytics/store/metric_sums/sums_state.h"
#include "app/analytics/store/metric_sums/weighted_pairs.h"
#include "app/analytics/store/metric_sums/weighted_rows.h"

namespace quillon::analytics {
namespace {

// The same four values in the same order as cell_sums, so that read_sums() can read either. A
// column added to one has to be added to the other.
constexpr std::string_view row_sums = "sum(value), sum(abs(value)), sum(value * value), count(*)";
constexpr std::string_view cell_sums = "sum(total), sum(abs_total), sum(square_total), sum(rows)";
// The product is ?3 because the statements that take this text use ?1 and ?2 for the dates.
constexpr std::string_view of_product = " AND product_id = ?3";

std::expected<bool, sqlite::Error> sums_kept(sqlite::Connection& connection) {
  auto state = read_sums_state(connection);
  if (!state) return std::unexpected(state.error());
  return state->kept == SumsKept::yes;
}

// Gives weighted_pairs.size() for a pair that is not listed, so a caller must compare the result
// with that size before using it as an index.
std::size_t pair_index(std::string_view weight, std::string_view value) {
  const auto found = std::ranges::find_if(weighted_pairs, [&](const WeightedPair& pair) {
    return pair.weight_metric == weight && pair.value_metric == value;
  });
  return static_cast<std::size_t>(found - weighted_pairs.begin());
}

// A part of a period read from the rows: the dates from `from` to `to`, both included. A span that
// ends with a month ends on "YYYY-MM\xff", above its every date: one upper bound, so that the date
// index's range ends there too (of two upper bounds SQLite bounds the range by one, and filters
// the rows it reads up to the other).
struct RowSpan {
  std::string from;
  std::string to;
};

// Where a period's sums of every product come from: the month cells of first_month to last_month
// (none when first_month is after last_month) and the rows of the spans.
struct PeriodPlan {
  // A plan without months holds "1" and "0" here, which fail the test first_month <= last_month
  // that guards the reading of cells. The months and the row spans do not overlap, so that no row
  // is counted twice.
  std::string first_month;
  std::string last_month;
  std::vector<RowSpan> row_spans;
};

// "YYYY-MM" as a count of months; none for another text.
std::optional<int> month_number(std::string_view month) {
  int year = 0;
  int number = 0;
  if (month.size() != 7 || month[4] != '-') return std::nullopt;
  // from_chars() stops at the first character that is no digit, so the end pointer shows whether
  // the whole part was a number: "20x4-03" stops after two characters and is refused.
  if (std::from_chars(month.data(), month.data() + 4, year).ptr != month.data() + 4) return std::nullopt;
  if (std::from_chars(month.data() + 5, month.data() + 7, number).ptr != month.data() + 7) return std::nullopt;
  if (number < 1 || number > 12) return std::nullopt;
  // 2024-03 becomes 2024 * 12 + 3 - 1 = 24290. Neighbouring months differ by one across the end of
  // a year too: 2024-12 is 24299 and 2025-01 is 24300.
  return year * 12 + number - 1;
}

// The way back from month_number(): 24290 / 12 is 2024 and 24290 % 12 + 1 is 3, which gives
// "2024-03".
std::string month_text(int number) { return fmt::format("{:04}-{:02}", number / 12, number % 12 + 1); }

// Whether every row of `month` lies inside the period, as its day cells tell.
std::expected<bool, sqlite::Error> covers_month(sqlite::Connection& connection, std::string_view month,
                                                std::string_view date_from, std::string_view date_to) {
  using Bounds = std::pair<std::optional<std::string>, std::optional<std::string>>;
  // The day cells tell the first and last day that has rows without reading the rows themselves.
  auto bounds = connection.query_one(
      "SELECT min(date), max(date) FROM metric_day_sums WHERE date >= ?1 AND date < ?2",
      {month, std::string(month) + "\xff"}, [](const sqlite::Row& row) -> std::expected<Bounds, sqlite::Error> {
        auto first = row.get<std::optional<std::string>>(0);
        if (!first) return std::unexpected(first.error());
        auto last = row.get<std::optional<std::string>>(1);
        if (!last) return std::unexpected(last.error());
        return Bounds{std::move(*first), std::move(*last)};
      });
  if (!bounds) return std::unexpected(bounds.error());
  // A month without day cells has no rows that the period could leave out, so it counts as
  // covered. min() and max() are NULL together, so one test serves both.
  if (!bounds->first) return true;
  // Dates compare as text. With rows from 2024-03-05 to 2024-03-28, a period of 2024-03-02 to
  // 2024-03-28 covers the month, though it is shorter than the month.
  return *bounds->first >= date_from && *bounds->second <= date_to;
}

// The months inside the period are read from their cells, and so are the months at its two ends
// when their rows all lie inside it (the last month of a period that ends on the last stored day,
// say); the days of the other end months come from the rows.
std::expected<PeriodPlan, sqlite::Error> plan_period(sqlite::Connection& connection, std::string_view date_from,
                                                     std::string_view date_to) {
  const auto first = month_number(month_of(date_from));
  const auto last = month_number(month_of(date_to));
  // Dates without a readable month cannot be matched to month cells, so the whole period is read
  // from the rows. A period whose months are reversed goes the same way, and its span matches no
  // row.
  if (!first || !last || *first > *last) {
    return PeriodPlan{"1", "0", {RowSpan{std::string(date_from), std::string(date_to)}}};
  }
  // For 2024-01-15 to 2024-04-10, with rows on all days, this starts as January to April. Neither
  // end is covered, so January becomes the span "2024-01-15" to "2024-01\xff", April becomes
  // "2024-04" to "2024-04-10", and the cells are left with February and March.
  PeriodPlan plan{month_text(*first), month_text(*last), {}};
  auto first_covered = covers_month(connection, plan.first_month, date_from, date_to);
  if (!first_covered) return std::unexpected(first_covered.error());
  // A period within one month is answered by the cells or by the rows as a whole. The steps below
  // would cut the month from both ends and make two spans that overlap.
  if (*first == *last) {
    if (!*first_covered) plan = {"1", "0", {RowSpan{std::string(date_from), std::string(date_to)}}};
    return plan;
  }
  auto last_covered = covers_month(connection, plan.last_month, date_from, date_to);
  if (!last_covered) return std::unexpected(last_covered.error());
  if (!*first_covered) {
    plan.row_spans.push_back({std::string(date_from), plan.first_month + "\xff"});
    plan.first_month = month_text(*first + 1);
  }
  if (!*last_covered) {
    plan.row_spans.push_back({plan.last_month, std::string(date_to)});
    plan.last_month = month_text(*last - 1);
  }
  // When two neighbouring months are both cut, no month is left between them: 2024-01-15 to
  // 2024-02-10 ends with first_month 2024-02 and last_month 2024-01, which reads as no months.
  return plan;
}

constexpr std::string_view in_row_span = "date >= ?1 AND date <= ?2";

std::array<sqlite::Param, 2> span_params(const RowSpan& span) { return {span.from, span.to}; }

// The weighted means' parts of the rows of `span` (of `product` when given).
template <class Visit>
std::expected<void, sqlite::Error> visit_weighted_parts(sqlite::Connection& connection, const RowSpan& span,
                                                        std::optional<std::int64_t> product, Visit&& visit) {
  std::vector<sqlite::Param> params{span.from, span.to};
  // The third parameter and the ?3 in the condition depend on the same test and have to stay
  // together.
  if (product) params.emplace_back(*product);
  return visit_weighted_parts(connection, fmt::format("{}{}", in_row_span, product ? " AND product_id = ?3" : ""),
                              std::move(params), std::forward<Visit>(visit));
}

// With is_transparent here and std::equal_to<> in the map, a map keyed by std::string can be
// searched with a string_view, so a look-up builds no string. A string is hashed through a view as
// well, so both forms of a text hash alike.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// Gathers a period's per-product sums under metric names kept once, so that a cell read costs no
// copy of its text.
class ProductMetricGrid {
 public:
  void add(std::int64_t product, std::string_view metric, double total, std::int64_t rows) {
    // This reference into products_ stays good through the next line, as metric_id() changes only
    // names_ and ids_.
    std::vector<Cell>& cells = cells_of(product);
    const std::uint32_t id = metric_id(metric);
    // Cells are indexed by metric id. A product that lacks some metrics gets empty cells up to the
    // new id, and their row count of 0 marks them as absent.
    if (cells.size() <= id) cells.resize(id + 1);
    cells[id].total += total;
    cells[id].rows += rows;
  }

  // The names in order, the cells by product, then metric.
  ProductMetricSums answer() && {
    // Ids follow the order in which names were first seen, while the answer goes by name. With
    // views as id 0 and orders as id 1, order becomes {1, 0}, and rank, its inverse, gives id 1
    // the place 0 and id 0 the place 1.
    std::vector<std::uint32_t> order(names_.size());
    std::iota(order.begin(), order.end(), 0U);
    std::ranges::sort(order, [&](std::uint32_t a, std::uint32_t b) { return names_[a] < names_[b]; });
    std::vector<std::uint32_t> rank(names_.size());
    for (std::uint32_t place = 0; place < order.size(); ++place) rank[order[place]] = place;
    ProductMetricSums answer;
    answer.metrics.reserve(names_.size());
    // The names are moved out only after the sort that compares them.
    for (std::uint32_t id : order) answer.metrics.push_back(std::move(names_[id]));
    // Sorting breaks the positions kept in slots_ and last_, so no add() may follow. The && on
    // answer() marks the grid as spent.
    std::ranges::sort(products_, {}, &ProductCells::first);
    // The filled cells are counted first, so that the answer takes its storage once, at the right
    // size.
    std::size_t present = 0;
    for (const auto& [product, cells] : products_) {
      present += static_cast<std::size_t>(std::ranges::count_if(cells, [](const Cell& cell) { return cell.rows != 0; }));
    }
    answer.cells.reserve(present);
    for (const auto& [product, cells] : products_) {
      // This product's cells begin here. Only they are sorted below, which keeps the products in
      // their order.
      const std::size_t first = answer.cells.size();
      for (std::uint32_t id = 0; id < cells.size(); ++id) {
        if (cells[id].rows == 0) continue;
        answer.cells.push_back(
            {product, cells[id].total, rank[id], static_cast<std::uint32_t>(cells[id].rows)});
      }
      // The cells were appended by id; their metric field holds the place by name, which can run
      // differently.
      std::sort(answer.cells.begin() + static_cast<std::ptrdiff_t>(first), answer.cells.end(),
                [](const ProductMetricCell& a, const ProductMetricCell& b) { return a.metric < b.metric; });
    }
    return answer;
  }

 private:
  struct Cell {
    double total = 0;
    std::int64_t rows = 0;
  };
  using ProductCells = std::pair<std::int64_t, std::vector<Cell>>;
  // A run of cells of one product finds its place through last_ and skips the hash look-up. The
  // reference returned is good only until another product is added, since products_ may then move
  // its elements.
  std::vector<Cell>& cells_of(std::int64_t product) {
    if (last_ < products_.size() && products_[last_].first == product) return products_[last_].second;
    // A new product is given products_.size() as its slot, so the emplace_back() that fills this
    // slot has to follow before anything else is added.
    auto [slot, added] = slots_.try_emplace(product, products_.size());
    if (added) products_.emplace_back(product, std::vector<Cell>{});
    last_ = slot->second;
    return products_[last_].second;
  }

  // Ids count up from 0 without gaps, as each new name takes the next place in names_. The string
  // is built only for a name not seen before.
  std::uint32_t metric_id(std::string_view metric) {
    if (const auto found = ids_.find(metric); found != ids_.end()) return found->second;
    const auto id = static_cast<std::uint32_t>(names_.size());
    names_.emplace_back(metric);
    ids_.emplace(std::string(metric), id);
    return id;
  }

  std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>> ids_;
  std::vector<std::string> names_;
  std::unordered_map<std::int64_t, std::size_t> slots_;
  std::vector<ProductCells> products_;
  // The largest std::size_t lies below no size, so the first look-up always goes through slots_.
  std::size_t last_ = static_cast<std::size_t>(-1);
};

// A per-product read's row: product, metric, SUM(value) and COUNT(*), the metric's text valid
// until the next row.
struct ProductMetricRead {
  std::int64_t product = 0;
  std::string_view metric;
  double total = 0;
  std::int64_t rows = 0;
};

// Serves grouped reads and reads of single rows alike, so each statement read with it must give
// these four columns in this order.
std::expected<ProductMetricRead, sqlite::Error> read_product_metric(const sqlite::Row& row) {
  auto product = row.get<std::int64_t>(0);
  if (!product) return std::unexpected(product.error());
  auto metric = row.get<std::string_view>(1);
  if (!metric) return std::unexpected(metric.error());
  auto total = row.get<double>(2);
  if (!total) return std::unexpected(total.error());
  auto rows = row.get<std::int64_t>(3);
  if (!rows) return std::unexpected(rows.error());
  return ProductMetricRead{*product, *metric, *total, *rows};
}

// A cell of a day series, its texts valid during its visit.
struct DayMetricRead {
  std::string_view date;
  std::string_view metric;
  Sums sums;
};

// GROUP BY date, metric in that order, from the day cells where they answer.
template <class Visit>
std::expected<void, sqlite::Error> visit_metrics_by_day(sqlite::Connection& connection, std::string_view date_from,
                                                        std::string_view date_to, std::optional<std::int64_t> product,
                                                        Visit&& visit) {
  auto kept = sums_kept(connection);
  if (!kept) return std::unexpected(kept.error());
  // The day cells are summed over all products, so the series of one product has to come from the
  // rows.
  const bool from_cells = *kept && !product;
  // Both statements give the same six columns, sorted by date. sum_metric_series() relies on that
  // order to build its list of dates.
  const std::string sql =
      from_cells ? std::string("SELECT date, metric, total, abs_total, square_total, rows FROM metric_day_sums "
                               "WHERE date >= ?1 AND date <= ?2 ORDER BY date, metric")
                 : fmt::format("SELECT date, metric, {} FROM normalized_metrics WHERE date >= ?1 AND date <= ?2{} "
                               "GROUP BY date, metric ORDER BY date, metric",
                               row_sums, product ? of_product : "");
  // Without a product the SQL has no ?3, so the span below leaves the third parameter out.
  const sqlite::Param params[] = {date_from, date_to, product};
  return connection.visit_rows(
      sql, std::span<const sqlite::Param>(params, product ? 3 : 2),
      [](const sqlite::Row& row) -> std::expected<DayMetricRead, sqlite::Error> {
        auto date = row.get<std::string_view>(0);
        if (!date) return std::unexpected(date.error());
        auto metric = row.get<std::string_view>(1);
        if (!metric) return std::unexpected(metric.error());
        auto sums = read_sums(row, 2);
        if (!sums) return std::unexpected(sums.error());
        return DayMetricRead{*date, *metric, *sums};
      },
      visit);
}

}  // namespace

std::expected<std::vector<MetricSums>, sqlite::Error> sum_metrics(sqlite::Connection& connection,
                                                                  std::string_view date_from, std::string_view date_to,
                                                                  std::optional<std::int64_t> product) {
  auto kept = sums_kept(connection);
  if (!kept) return std::unexpected(kept.error());
  const bool from_cells = *kept && !product;
  // Any two dates can be answered from the day cells, so no end of the period needs the rows. The
  // cells hold plain sums and counts, which can be added up again over the days.
  const std::string sql =
      from_cells ? fmt::format("SELECT metric, {} FROM metric_day_sums WHERE date >= ?1 AND date <= ?2 "
                               "GROUP BY metric ORDER BY metric",
                               cell_sums)
                 : fmt::format("SELECT metric, {} FROM normalized_metrics WHERE date >= ?1 AND date <= ?2{} "
                               "GROUP BY metric ORDER BY metric",
                               row_sums, product ? of_product : "");
  const sqlite::Param params[] = {date_from, date_to, product};
  return connection.query_rows(sql, std::span<const sqlite::Param>(params, product ? 3 : 2),
                               [](const sqlite::Row& row) -> std::expected<MetricSums, sqlite::Error> {
                                 auto metric = row.get<std::string>(0);
                                 if (!metric) return std::unexpected(metric.error());
                                 auto sums = read_sums(row, 1);
                                 if (!sums) return std::unexpected(sums.error());
                                 return MetricSums{std::move(*metric), *sums};
                               });
}

std::expected<MetricDaySeries, sqlite::Error> sum_metric_series(sqlite::Connection& connection,
                                                                std::string_view date_from, std::string_view date_to,
                                                                std::optional<std::int64_t> product) {
  MetricDaySeries series;
  // Positions rather than pointers, because series.metrics may move its elements as it grows. They
  // are valid until the sort at the end.
  std::unordered_map<std::string, std::size_t, TextHash, std::equal_to<>> places;
  auto read = visit_metrics_by_day(connection, date_from, date_to, product, [&](const DayMetricRead& cell) {
    // The cells come sorted by date, so a date unlike the last one is new, and each date is listed
    // once.
    if (series.dates.empty() || series.dates.back() != cell.date) series.dates.emplace_back(cell.date);
    auto place = places.find(cell.metric);
    if (place == places.end()) {
      place = places.emplace(std::string(cell.metric), series.metrics.size()).first;
      series.metrics.push_back({std::string(cell.metric), {}});
    }
    std::vector<Sums>& days = series.metrics[place->second].days;
    // Days on which the metric had no cell are filled with empty sums: a metric first seen on the
    // third date gets two empty days before its own. The last element then belongs to the current
    // date.
    days.resize(series.dates.size());
    days.back() = cell.sums;
  });
  if (!read) return std::unexpected(read.error());
  // A metric whose last cell lies before the last date is still too short. Afterwards all have one
  // length, so that a position in days means the same position in dates.
  for (MetricDaySeries::Metric& metric : series.metrics) {
    metric.days.resize(series.dates.size());
    metric.days.shrink_to_fit();
  }
  // The metrics stand in the order in which they were first seen, and one that first appears on a
  // later day can come behind names that sort after it.
  std::ranges::sort(series.metrics, {}, &MetricDaySeries::Metric::metric);
  return series;
}

std::expected<ProductMetricSums, sqlite::Error> sum_metrics_by_product(sqlite::Connection& connection,
                                                                       std::string_view date_from,
                                                                       std::string_view date_to) {
  ProductMetricGrid grid;
  const auto gather = [&](const ProductMetricRead& read) { grid.add(read.product, read.metric, read.total, read.rows); };
  auto kept = sums_kept(connection);
  if (!kept) return std::unexpected(kept.error());
  // Without kept sums SQLite groups the rows, and each pair of product and metric reaches the grid
  // once.
  if (!*kept) {
    auto rows = connection.visit_rows(
        "SELECT product_id, metric, sum(value), count(*) FROM normalized_metrics WHERE date >= ?1 AND date <= ?2 "
        "GROUP BY product_id, metric",
        {date_from, date_to}, read_product_metric, gather);
    if (!rows) return std::unexpected(rows.error());
    return std::move(grid).answer();
  }
  auto plan = plan_period(connection, date_from, date_to);
  if (!plan) return std::unexpected(plan.error());
  // Months written as "YYYY-MM" compare as text in the order of time, so this is also the test for
  // a plan without months.
  if (plan->first_month <= plan->last_month) {
    auto cells = visit_month_cells(connection, plan->first_month, plan->last_month, [&](const MonthCell& cell) {
      grid.add(cell.product, cell.metric, cell.sums.total, cell.sums.rows);
    });
    if (!cells) return std::unexpected(cells.error());
  }
  for (const RowSpan& span : plan->row_spans) {
    const auto params = span_params(span);
    // The rows are not grouped by SQLite: each comes with a count of 1, and the grid adds it to
    // what the month cells brought for the same product and metric.
    auto rows = connection.visit_rows(
        fmt::format("SELECT product_id, metric, value, 1 FROM normalized_metrics WHERE {}", in_row_span),
        std::span<const sqlite::Param>(params), read_product_metric, gather);
    if (!rows) return std::unexpected(rows.error());
  }
  return std::move(grid).answer();
}

// `products` has to be sorted in rising order, because the month cells are matched by binary
// search. An unsorted list could miss products without giving an error.
std::expected<std::int64_t, sqlite::Error> count_product_rows(sqlite::Connection& connection,
                                                              std::string_view date_from, std::string_view date_to,
                                                              const std::vector<std::int64_t>& products) {
  if (products.empty()) return 0;
  auto kept = sums_kept(connection);
  if (!kept) return std::unexpected(kept.error());
  // Without kept sums the plan is one span over the whole period, so the code below serves both
  // cases.
  auto plan = *kept ? plan_period(connection, date_from, date_to)
                    : PeriodPlan{"1", "0", {RowSpan{std::string(date_from), std::string(date_to)}}};
  if (!plan) return std::unexpected(plan.error());
  std::int64_t rows = 0;
  if (plan->first_month <= plan->last_month) {
    auto cells = visit_month_cells(connection, plan->first_month, plan->last_month, [&](const MonthCell& cell) {
      // The visit brings the cells of other products too, which are passed over here.
      if (std::ranges::binary_search(products, cell.product)) rows += cell.sums.rows;
    });
    if (!cells) return std::unexpected(cells.error());
  }
  // The list is bound as one JSON text, such as [3,17], which json_each() turns into rows. The
  // statement therefore stays the same for any number of products, and a product listed twice is
  // still counted once.
  const std::string listed = fmt::format("[{}]", fmt::join(products, ","));
  for (const RowSpan& span : plan->row_spans) {
    // With INDEXED BY SQLite refuses the statement when idx_nm_product_day does not exist or
    // cannot be used for it, so renaming or reshaping that index breaks this read.
    auto counted = connection.query_one(
        fmt::format("SELECT count(*) FROM normalized_metrics INDEXED BY idx_nm_product_day "
                    "WHERE product_id IN (SELECT value FROM json_each(?3)) AND {}",
                    in_row_span),
        {span.from, span.to, std::string_view(listed)}, sqlite::first_column<std::int64_t>);
    if (!counted) return std::unexpected(counted.error());
    rows += *counted;
  }
  return rows;
}

std::expected<std::vector<PairSums>, sqlite::Error> sum_weighted_pairs(sqlite::Connection& connection,
                                                                       std::string_view date_from,
                                                                       std::string_view date_to,
                                                                       std::optional<std::int64_t> product) {
  auto kept = sums_kept(connection);
  if (!kept) return std::unexpected(kept.error());
  // One slot for each listed pair, by its index. This also gives both branches the same order of
  // pairs in the answer.
  std::array<WeightedSums, weighted_pairs.size()> sums{};
  if (*kept && !product) {
    auto cells = connection.visit_rows(
        "SELECT weight_metric, value_metric, sum(weighted_total), sum(weight_total), sum(rows) FROM weighted_day_sums "
        "WHERE date >= ?1 AND date <= ?2 GROUP BY weight_metric, value_metric",
        {date_from, date_to},
        [](const sqlite::Row& row) -> std::expected<PairSums, sqlite::Error> {
          auto weight = row.get<std::string>(0);
          if (!weight) return std::unexpected(weight.error());
          auto value = row.get<std::string>(1);
          if (!value) return std::unexpected(value.error());
          auto read = read_weighted_sums(row, 2);
          if (!read) return std::unexpected(read.error());
          return PairSums{std::move(*weight), std::move(*value), *read};
        },
        [&](const PairSums& read) {
          const std::size_t pair = pair_index(read.weight_metric, read.value_metric);
          // A stored cell whose pair is not in weighted_pairs has no slot and is left out.
          if (pair < sums.size()) sums[pair].add(read.sums);
        });
    if (!cells) return std::unexpected(cells.error());
  } else {
    // For one product, or while no sums are kept, the parts are worked out from the rows, and +1
    // adds each to its pair.
    auto parts = visit_weighted_parts(connection, RowSpan{std::string(date_from), std::string(date_to)}, product,
                                      [&](const std::string&, std::int64_t, std::size_t pair,
                                          const WeightedPart& part) { sums[pair].add_part(part, +1); });
    if (!parts) return std::unexpected(parts.error());
  }
  std::vector<PairSums> answer;
  for (std::size_t pair = 0; pair < sums.size(); ++pair) {
    // A pair without rows in the period is left out of the answer rather than returned as zeros.
    if (sums[pair].rows == 0) continue;
    answer.push_back(
        {std::string(weighted_pairs[pair].weight_metric), std::string(weighted_pairs[pair].value_metric), sums[pair]});
  }
  return answer;
}

std::expected<std::vector<DayPairSums>, sqlite::Error> sum_weighted_pairs_by_day(sqlite::Connection& connection,
                                                                                 std::string_view date_from,
                                                                                 std::string_view date_to,
                                                                                 std::optional<std::int64_t> product) {
  auto kept = sums_kept(connection);
  if (!kept) return std::unexpected(kept.error());
  // Ordered by date and then by the pair's index, which becomes the order of the answer, so the
  // statement below needs no ORDER BY.
  std::map<std::pair<std::string, std::size_t>, WeightedSums> sums;
  if (*kept && !product) {
    auto cells = connection.visit_rows(
        "SELECT date, weight_metric, value_metric, weighted_total, weight_total, rows FROM weighted_day_sums "
        "WHERE date >= ?1 AND date <= ?2",
        {date_from, date_to},
        [](const sqlite::Row& row) -> std::expected<DayPairSums, sqlite::Error> {
          auto date = row.get<std::string>(0);
          if (!date) return std::unexpected(date.error());
          auto weight = row.get<std::string>(1);
          if (!weight) return std::unexpected(weight.error());
          auto value = row.get<std::string>(2);
          if (!value) return std::unexpected(value.error());
          auto read = read_weighted_sums(row, 3);
          if (!read) return std::unexpected(read.error());
          return DayPairSums{std::move(*date), std::move(*weight), std::move(*value), *read};
        },
        [&](DayPairSums& read) {
          const std::size_t pair = pair_index(read.weight_metric, read.value_metric);
          // pair_index() needed only the two metric names, so the date can now be moved into the
          // key.
          if (pair < weighted_pairs.size()) sums[{std::move(read.date), pair}].add(read.sums);
        });
    if (!cells) return std::unexpected(cells.error());
  } else {
    auto parts = visit_weighted_parts(connection, RowSpan{std::string(date_from), std::string(date_to)}, product,
                                      [&](const std::string& date, std::int64_t, std::size_t pair,
                                          const WeightedPart& part) { sums[{date, pair}].add_part(part, +1); });
    if (!parts) return std::unexpected(parts.error());
  }
  std::vector<DayPairSums> answer;
  answer.reserve(sums.size());
  for (auto& [key, value] : sums) {
    answer.push_back({key.first, std::string(weighted_pairs[key.second].weight_metric),
                      std::string(weighted_pairs[key.second].value_metric), value});
  }
  return answer;
}

}  // namespace quillon::analytics
