// The sums of a period read from the kept cells and the rows equal the GROUP BY of the rows, on a
// vault of 200 products over 90 days with days, products and metrics missing here and there, for
// a table of periods (a day, weeks, months aligned or not, the whole range, past it, reversed),
// every product or one, with the sums kept and without; the day series in its compact form as well.

#include "app/analytics/store/metric_sums/sums_reads.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "app/analytics/store/metric_sums/sums_build.h"
#include "app/analytics/store/metric_sums/sums_state.h"
#include "tests/app/analytics/analytics_store_support.h"
#include "tests/app/support/kept_metric_sums.h"

namespace quillon::analytics::test {
namespace {

// A read's answer as key text → its numbers, the count last.
using Answer = std::map<std::string, std::vector<double>>;

// The numbers are compared by position, so their order here must follow the columns of the
// matching query: total, absolute total, squares, count.
Answer answer_of(const std::vector<MetricSums>& read) {
  Answer answer;
  for (const auto& [metric, s] : read) answer[metric] = {s.total, s.abs_total, s.square_total, double(s.rows)};
  return answer;
}
// The series as the days' cells it holds, each metric a value per date, the dates and the metrics in
// order; a date without a row of a metric holds nothing of it.
Answer answer_of(const MetricDaySeries& read) {
  Answer answer;
  // Sorted with no equal neighbours means the dates strictly ascend, so a date cannot appear
  // twice.
  EXPECT_TRUE(std::ranges::is_sorted(read.dates) && std::ranges::adjacent_find(read.dates) == read.dates.end());
  EXPECT_TRUE(std::ranges::is_sorted(read.metrics, {}, &MetricDaySeries::Metric::metric));
  for (const auto& [metric, days] : read.metrics) {
    EXPECT_EQ(days.size(), read.dates.size()) << metric;
    // The shorter length bounds the loop, so a mismatch is reported by the check above instead of
    // reading past the end.
    for (std::size_t at = 0; at < std::min(days.size(), read.dates.size()); ++at) {
      const Sums& s = days[at];
      // A count of 0 marks a day without rows of the metric. It is left out because GROUP BY
      // returns no line for it; a metric whose values sum to 0 has a count above 0 and stays.
      if (s.rows == 0) {
        EXPECT_EQ(s.total, 0) << metric;
        continue;
      }
      answer[read.dates[at] + "|" + metric] = {s.total, s.abs_total, s.square_total, double(s.rows)};
    }
  }
  return answer;
}
Answer answer_of(const ProductMetricSums& read) {
  Answer answer;
  for (const ProductMetricCell& cell : read.cells) {
    // Cells refer to their metric through read.metrics, and at() throws on a reference outside it.
    // Only the total and the count are held per product, hence two numbers.
    answer[fmt::format("{}|{}", cell.product_id, read.metrics.at(cell.metric))] = {cell.total, double(cell.rows)};
  }
  return answer;
}
Answer answer_of(const std::vector<PairSums>& read) {
  Answer answer;
  for (const auto& [weight, value, s] : read) {
    // The key puts the weight before the value, as the query does. A value such as
    // drr_к_заказам_pct has two weights, so its name alone would merge two answers.
    answer[weight + "|" + value] = {s.weighted_total, s.weight_total, double(s.rows)};
  }
  return answer;
}
Answer answer_of(const std::vector<DayPairSums>& read) {
  Answer answer;
  for (const auto& [date, weight, value, s] : read) {
    answer[date + "|" + weight + "|" + value] = {s.weighted_total, s.weight_total, double(s.rows)};
  }
  return answer;
}

// States the weighted parts straight from the rows, apart from the code under test. A weight must
// be above 0 and a value not 0: a product-day with weight 100 and value 0 adds nothing to the
// weighted total and, just as important, nothing to the weight total. The braces take an optional
// condition on the product.
constexpr std::string_view parts =
    "WITH pairs(weight_metric, value_metric) AS (VALUES "
    "('выкупы_руб', 'маржинальность_валовая_(без рекламы)_pct'), "
    "('выкупы_руб', 'рентабельность_чистая_(чистая, с учетом рекламы)_pct'), "
    "('выкупы_руб', 'drr_к_заказам_pct'), ('выкупы_руб', 'drr_к_выкупам_pct'), ('заказы_руб', 'drr_к_заказам_pct')), "
    "parts AS (SELECT w.date, w.product_id, p.weight_metric, p.value_metric, w.value AS weight, x.value AS value "
    "FROM pairs p JOIN normalized_metrics w ON w.metric = p.weight_metric AND w.value > 0 "
    "JOIN normalized_metrics x ON x.date = w.date AND x.product_id = w.product_id AND x.metric = p.value_metric "
    "AND x.value <> 0 WHERE w.date >= ?1 AND w.date <= ?2{}) ";

// Both ends are inclusive.
struct Period {
  const char* from;
  const char* to;
};

class SumsReadsTest : public AnalyticsStoreTest {
 protected:
  SumsReadsTest() {
    // Product 0 stands beside products 1 to 200, from 2024-01-10 to 2024-04-08. The conditions
    // leave gaps of different kinds: single product-days, single metrics, the whole of 2024-02-12
    // (day 33), and the first 40 days of products ending in 3. Values run from -40 to 160 with
    // some forced to 0, so both reasons for a missing weighted part occur.
    run("DELETE FROM metric_sums_state;"
        "WITH RECURSIVE d(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM d WHERE i < 89), "
        "p(id) AS (SELECT 0 UNION ALL SELECT id + 1 FROM p WHERE id < 200), "
        "k(n, metric) AS (VALUES (1, 'выкупы_руб'), (2, 'заказы_руб'), (3, 'маржинальность_валовая_(без рекламы)_pct'), "
        "(4, 'рентабельность_чистая_(чистая, с учетом рекламы)_pct'), (5, 'drr_к_заказам_pct'), "
        "(6, 'drr_к_выкупам_pct'), (7, 'заказы_шт'), (8, 'хранение_руб')) "
        "INSERT INTO normalized_metrics (date, product_id, metric, value) "
        "SELECT date('2024-01-10', '+' || d.i || ' days'), p.id, k.metric, "
        "CASE WHEN (d.i * 31 + p.id * 17 + k.n) % 9 = 0 THEN 0 "
        "ELSE ((d.i * 7919 + p.id * 104729 + k.n * 1299709) % 20001 - 4000) / 100.0 END "
        "FROM d, p, k WHERE (d.i * 3 + p.id) % 7 <> 0 AND (p.id + k.n * d.i) % 5 <> 1 "
        "AND NOT (p.id % 10 = 3 AND d.i < 40) AND d.i <> 33");
    ok(db().with_connection([](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
      auto months = months_with_rows(connection);
      if (!months) return std::unexpected(months.error());
      // All months are built in one call, from the first to the last. front() and back() need a
      // list that is not empty, which the rows just inserted provide.
      if (auto built = rebuild_sums_of_months(connection, months->front(), months->back()); !built) return built;
      return mark_sums_kept(connection);
    }));
  }

  // Sums the rows with plain SQL. The query must give the key text first and then `numbers`
  // numeric columns in the order used by answer_of.
  Answer oracle(const std::string& sql, const Period& period, std::optional<std::int64_t> product, int numbers) {
    Answer answer;
    const sqlite::Param params[] = {period.from, period.to, product};
    ok(db().with_connection([&](sqlite::Connection& connection) {
      // The third parameter is passed only with a product, because only then does the query
      // contain ?3.
      return connection.visit_rows(
          sql, std::span<const sqlite::Param>(params, product ? 3 : 2),
          [&](const sqlite::Row& row) -> std::expected<std::pair<std::string, std::vector<double>>, sqlite::Error> {
            auto key = row.get<std::string>(0);
            if (!key) return std::unexpected(key.error());
            std::vector<double> values;
            for (int column = 1; column <= numbers; ++column) {
              // Counts are read as double too, so that one comparison serves all columns.
              auto value = row.get<double>(column);
              if (!value) return std::unexpected(value.error());
              values.push_back(*value);
            }
            return std::pair{std::move(*key), std::move(values)};
          },
          [&](auto& entry) { answer.insert(std::move(entry)); });
    }));
    return answer;
  }

  // The type returned by `read_on` picks the answer_of overload, so each read is turned into the
  // same keyed form as the query's result.
  template <class Read>
  Answer read(Read&& read_on) {
    Answer answer;
    ok(db().with_connection([&](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
      auto read = read_on(connection);
      if (!read) return std::unexpected(read.error());
      answer = answer_of(*read);
      return {};
    }));
    return answer;
  }

  void expect_same(const Answer& read, const Answer& summed, std::string_view what) {
    // Equal sizes together with each summed key being found make the two key sets equal; without
    // the size check an extra key in the read would pass unnoticed.
    ASSERT_EQ(read.size(), summed.size()) << what;
    for (const auto& [key, values] : summed) {
      const auto found = read.find(key);
      ASSERT_NE(found, read.end()) << what << ": " << key;
      for (std::size_t i = 0; i < values.size(); ++i) {
        // Adding cells instead of rows changes the order of additions and so the rounding. The
        // tolerance is relative above 1 and absolute below: 0.00025 for a sum of 250000, 1e-9 for
        // 0.3. A count of 500 that is off by one still fails.
        EXPECT_NEAR(found->second[i], values[i], 1e-9 * std::max(1.0, std::abs(values[i]))) << what << ": " << key;
      }
    }
  }

  void expect_every_read_matches(const Period& period) {
    const std::string row_sums = "sum(value), sum(abs(value)), sum(value * value), count(*)";
    const std::string in_period = "FROM normalized_metrics WHERE date >= ?1 AND date <= ?2";
    const std::string what = fmt::format("{} — {}", period.from, period.to);
    // Product 0 is a filter like any other. The conditions below test whether a product is
    // present, not its number, so 0 must not be read as all products. Product 13 has no rows
    // before 2024-02-19, which makes some of its answers empty.
    for (const std::optional<std::int64_t> product : {std::optional<std::int64_t>(), std::optional<std::int64_t>(13),
                                                      std::optional<std::int64_t>(0)}) {
      const std::string of_product = product ? " AND product_id = ?3" : "";
      // The joined query has a product_id on both sides, so the condition has to name one of them.
      const std::string w_of_product = product ? " AND w.product_id = ?3" : "";
      expect_same(read([&](auto& c) { return sum_metrics(c, period.from, period.to, product); }),
                  oracle(fmt::format("SELECT metric, {} {}{} GROUP BY metric", row_sums, in_period, of_product), period,
                         product, 4),
                  what + " totals");
      expect_same(read([&](auto& c) { return sum_metric_series(c, period.from, period.to, product); }),
                  oracle(fmt::format("SELECT date || '|' || metric, {} {}{} GROUP BY date, metric", row_sums,
                                     in_period, of_product),
                         period, product, 4),
                  what + " series");
      // The query text is put together at run time, so fmt cannot check it while compiling;
      // fmt::runtime allows that.
      expect_same(read([&](auto& c) { return sum_weighted_pairs(c, period.from, period.to, product); }),
                  oracle(fmt::format(fmt::runtime(std::string(parts) +
                                                  "SELECT weight_metric || '|' || value_metric, sum(weight * value), "
                                                  "sum(weight), count(*) FROM parts GROUP BY 1"),
                                     w_of_product),
                         period, product, 3),
                  what + " weighted");
      expect_same(read([&](auto& c) { return sum_weighted_pairs_by_day(c, period.from, period.to, product); }),
                  oracle(fmt::format(fmt::runtime(std::string(parts) +
                                                  "SELECT date || '|' || weight_metric || '|' || value_metric, "
                                                  "sum(weight * value), sum(weight), count(*) FROM parts GROUP BY 1"),
                                     w_of_product),
                         period, product, 3),
                  what + " weighted days");
    }
    // Stands outside the loop because this read takes no product and answers for all of them at
    // once.
    expect_same(read([&](auto& c) { return sum_metrics_by_product(c, period.from, period.to); }),
                oracle(fmt::format("SELECT product_id || '|' || metric, sum(value), count(*) {} "
                                   "GROUP BY product_id, metric",
                                   in_period),
                       period, std::nullopt, 2),
                what + " products");
  }
};

// The reversed period matches no row, so its reads must be empty and succeed. The week from
// 2024-02-12 opens on the day without any rows.
constexpr Period periods[] = {
    {"2024-02-14", "2024-02-14"},  // a day
    {"2024-02-12", "2024-02-18"},  // a week inside a month
    {"2024-02-26", "2024-03-03"},  // a week across two months
    {"2024-03-01", "2024-03-31"},  // a calendar month
    {"2024-02-15", "2024-03-15"},  // thirty days across two months
    {"2024-01-10", "2024-04-08"},  // the whole range
    {"2024-03-20", "2024-04-08"},  // up to the last day, whose month it covers
    {"2023-11-02", "2024-12-31"},  // past both ends
    {"2024-03-05", "2024-03-01"},  // reversed
};

TEST_F(SumsReadsTest, EveryReadOfThePeriodsEqualsTheGroupByOfItsRows) {
  // Checking the cells first separates a fault in building them from one in reading them.
  app::test::expect_kept_sums_match(db());
  for (const Period& period : periods) expect_every_read_matches(period);
}

TEST_F(SumsReadsTest, WithoutKeptSumsTheReadsSumTheRows) {
  ok(db().with_connection(forget_sums));
  // Forgetting the state would be enough to stop the reads from using the cells; emptying the
  // tables as well makes a read that still relied on them come out short.
  run("DELETE FROM metric_day_sums; DELETE FROM metric_month_sums; DELETE FROM weighted_day_sums; "
      "DELETE FROM weighted_month_sums");
  for (const Period& period : periods) expect_every_read_matches(period);
}

}  // namespace
}  // namespace quillon::analytics::test
