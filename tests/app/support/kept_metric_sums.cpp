/*
 * Recomputes four tables of kept sums from `normalized_metrics` and compares them with what is
 * stored. Both sides are brought to the same shape, a map from a text key to sums and a row count,
 * so one comparison serves every table. Day tables are read by SQL, month tables through the
 * store's visitors, and the expected side comes from a GROUP BY whose key is built in the same
 * order. A change to a key or to the order of the sums must be made on both sides.
 */
#include "tests/app/support/kept_metric_sums.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include "app/analytics/store/metric_sums/month_cells.h"
#include "app/analytics/store/metric_sums/squared_metrics.h"

namespace quillon::app::test {
namespace {

// A cell's key as one text, its sums and its count.
struct Cell {
  std::vector<double> sums;
  std::int64_t rows = 0;
};
using Cells = std::map<std::string, Cell>;

// Each row must hold the key, then `sum_columns` sums, then the count: with 3 sums the count is
// column 4. A failed read is reported here and the comparison goes on with the cells at hand.
Cells read_cells(sqlite::Connection& connection, const std::string& sql, int sum_columns) {
  Cells cells;
  auto read = connection.visit_rows(
      sql, {},
      [&](const sqlite::Row& row) -> std::expected<std::pair<std::string, Cell>, sqlite::Error> {
        auto key = row.get<std::string>(0);
        if (!key) return std::unexpected(key.error());
        Cell cell;
        for (int column = 1; column <= sum_columns; ++column) {
          auto value = row.get<double>(column);
          if (!value) return std::unexpected(value.error());
          cell.sums.push_back(*value);
        }
        auto rows = row.get<std::int64_t>(sum_columns + 1);
        if (!rows) return std::unexpected(rows.error());
        cell.rows = *rows;
        return std::pair{std::move(*key), std::move(cell)};
      },
      [&](auto& entry) { cells.insert(std::move(entry)); });
  EXPECT_TRUE(read.has_value()) << sql << ": " << read.error().message;
  return cells;
}

// The month cells unpacked, keyed as the GROUP BY below keys them; the sum of squares only where the
// metric keeps it, and none (NaN) where it does not.
Cells packed_cells(sqlite::Connection& connection) {
  Cells cells;
  // The byte 0xff sorts after every digit, so as the upper bound it leaves no month out.
  auto read = analytics::visit_month_cells(connection, "", "\xff", [&](const analytics::MonthCell& cell) {
    Cell& kept = cells[fmt::format("{}|{}|{}", cell.month, cell.product, cell.metric)];
    // The order of total, absolute total and squares must match `row_sums`, since sums are
    // compared by position.
    kept = Cell{{cell.sums.total, cell.sums.abs_total}, cell.sums.rows};
    if (analytics::month_cells_keep_squares(cell.metric)) {
      kept.sums.push_back(cell.sums.square_total);
    } else {
      EXPECT_TRUE(std::isnan(cell.sums.square_total)) << cell.metric << " keeps a sum of squares";
    }
  });
  EXPECT_TRUE(read.has_value()) << read.error().message;
  return cells;
}

// The GROUP BY's month cells without the sums of squares the metrics do not keep.
Cells as_month_cells_keep_them(Cells cells) {
  for (auto& [key, cell] : cells) {
    // The metric is what follows the last '|' of the key, and the sum of squares is last in
    // `row_sums`, so pop_back removes just that. Left in, it would give 3 sums against the 2
    // unpacked and make the cell differ.
    if (!analytics::month_cells_keep_squares(key.substr(key.rfind('|') + 1))) cell.sums.pop_back();
  }
  return cells;
}

Cells packed_weighted_cells(sqlite::Connection& connection) {
  Cells cells;
  auto read =
      analytics::visit_weighted_month_cells(connection, "", "\xff", [&](const analytics::WeightedMonthCell& cell) {
        // The pair's names come from the store's table, the expected ones from `pairs` below; a
        // disagreement between the two shows up as keys missing on one side.
        const analytics::WeightedPair& pair = analytics::weighted_pairs[cell.pair];
        cells[fmt::format("{}|{}|{}|{}", cell.month, cell.product, pair.weight_metric, pair.value_metric)] =
            Cell{{cell.sums.weighted_total, cell.sums.weight_total}, cell.sums.rows};
      });
  EXPECT_TRUE(read.has_value()) << read.error().message;
  return cells;
}

// Relative above 1 and absolute below it: a sum of 5000000 may be off by 0.005, one of 0.2 by
// 1e-9. A NaN compares false and so counts as a difference.
bool close(double kept, double summed) { return std::abs(kept - summed) <= 1e-9 * std::max(1.0, std::abs(summed)); }

// Goes both ways: the first loop finds cells missing or wrong, the second those kept although no
// row is left for them. Cells with a different number of sums count as unequal too.
void expect_equal(const Cells& kept, const Cells& summed, std::string_view table) {
  std::vector<std::string> differences;
  for (const auto& [key, cell] : summed) {
    const auto found = kept.find(key);
    if (found == kept.end()) {
      differences.push_back(fmt::format("{} missing", key));
    } else if (found->second.rows != cell.rows ||
               !std::ranges::equal(found->second.sums, cell.sums, close)) {
      differences.push_back(fmt::format("{}: kept {} ({}), rows give {} ({})", key, fmt::join(found->second.sums, " "),
                                        found->second.rows, fmt::join(cell.sums, " "), cell.rows));
    }
  }
  for (const auto& [key, cell] : kept) {
    if (!summed.contains(key)) differences.push_back(fmt::format("{} kept without rows ({})", key, cell.rows));
  }
  if (differences.size() > 5) differences.resize(5);
  EXPECT_TRUE(differences.empty()) << table << ": " << fmt::format("{}", fmt::join(differences, "; "));
}

// A part counts only when its weight is above zero and its value is not zero, so a dropped row
// adds neither to the weight nor to the count. Weights 200 and 300 with values 15 and 10 give a
// weighted total of 3000 + 3000 = 6000 and a weight total of 500, a mean of 12. One value metric
// stands under two weights, so the key needs both names.
constexpr std::string_view pairs =
    "pairs(weight_metric, value_metric) AS (VALUES "
    "('выкупы_руб', 'маржинальность_валовая_(без рекламы)_pct'), "
    "('выкупы_руб', 'рентабельность_чистая_(чистая, с учетом рекламы)_pct'), "
    "('выкупы_руб', 'drr_к_заказам_pct'), ('выкупы_руб', 'drr_к_выкупам_pct'), ('заказы_руб', 'drr_к_заказам_pct')), "
    "parts AS (SELECT w.date, w.product_id, p.weight_metric, p.value_metric, w.value AS weight, x.value AS value "
    "FROM pairs p JOIN normalized_metrics w ON w.metric = p.weight_metric AND w.value > 0 "
    "JOIN normalized_metrics x ON x.date = w.date AND x.product_id = w.product_id AND x.metric = p.value_metric "
    "AND x.value <> 0)";

}  // namespace

void expect_kept_sums_match(sqlite::Connection& connection) {
  auto complete = connection.query_one("SELECT count(*) FROM metric_sums_state WHERE built_through IS NULL", {},
                                       sqlite::first_column<std::int64_t>);
  ASSERT_TRUE(complete.has_value()) << complete.error().message;
  EXPECT_EQ(*complete, 1) << "the sums are not kept";
  constexpr std::string_view row_sums = "sum(value), sum(abs(value)), sum(value * value), count(*)";
  expect_equal(read_cells(connection,
                          "SELECT date || '|' || metric, total, abs_total, square_total, rows FROM metric_day_sums", 3),
               read_cells(connection,
                          fmt::format("SELECT date || '|' || metric, {} FROM normalized_metrics GROUP BY date, metric",
                                      row_sums),
                          3),
               "metric_day_sums");
  expect_equal(packed_cells(connection),
               as_month_cells_keep_them(read_cells(
                   connection,
                   fmt::format("SELECT substr(date, 1, 7) || '|' || product_id || '|' || metric, {} "
                               "FROM normalized_metrics GROUP BY substr(date, 1, 7), product_id, metric",
                               row_sums),
                   3)),
               "metric_month_sums");
  expect_equal(read_cells(connection,
                          "SELECT date || '|' || weight_metric || '|' || value_metric, weighted_total, weight_total, "
                          "rows FROM weighted_day_sums",
                          2),
               read_cells(connection,
                          fmt::format("WITH {} SELECT date || '|' || weight_metric || '|' || value_metric, "
                                      "sum(weight * value), sum(weight), count(*) FROM parts GROUP BY 1",
                                      pairs),
                          2),
               "weighted_day_sums");
  expect_equal(packed_weighted_cells(connection),
               read_cells(connection,
                          fmt::format("WITH {} SELECT substr(date, 1, 7) || '|' || product_id || '|' || weight_metric "
                                      "|| '|' || value_metric, sum(weight * value), sum(weight), count(*) FROM parts "
                                      "GROUP BY 1",
                                      pairs),
                          2),
               "weighted_month_sums");
}

void expect_kept_sums_match(db::Database& database) {
  auto held = database.with_connection([](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
    expect_kept_sums_match(connection);
    return {};
  });
  // Only the access to the connection is checked here; differences were already reported inside.
  EXPECT_TRUE(held.has_value()) << held.error().message;
}

}  // namespace quillon::app::test
