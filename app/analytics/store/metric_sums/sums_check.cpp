/*
 * Sums the rows again and reports where the kept cells disagree. check_kept_sums() goes month by
 * month, so that only one month's cells are in memory at a time. For each of the four tables
 * check_month() builds a map of kept cells and a map of summed ones under equal keys and hands
 * both to a Comparison, which writes into the SumsCheck that gathers the differences of all
 * months. The first read error ends the check without a result.
 */
#include "app/analytics/store/metric_sums/sums_check.h"

#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <tuple>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "app/analytics/store/metric_sums/cell_sums.h"
#include "app/analytics/store/metric_sums/month_cells.h"
#include "app/analytics/store/metric_sums/squared_metrics.h"
#include "app/analytics/store/metric_sums/sums_state.h"
#include "app/analytics/store/metric_sums/weighted_rows.h"
#include "core/sqlite/record_row.h"

namespace quillon::analytics {
namespace {

constexpr std::size_t differences_shown = 5;

// The rows of one month, as sums_build.cpp bounds them: the date index's range, then the month.
constexpr std::string_view in_month = "date >= ?1 AND date < ?2 AND substr(date, 1, 7) = ?3";

// Allows 1e-9 of the summed value, but no less than 1e-9: a sum of 2,000,000 may be off by 0.002,
// one of 0.5 by 1e-9. A NaN on either side gives false, as any <= with a NaN does.
bool close(double kept, double summed) { return std::abs(kept - summed) <= 1e-9 * std::max(1.0, std::abs(summed)); }

// A month cell of a metric that does not keep its squares holds none (squared_metrics.h).
bool same_squares(double kept, double summed) {
  // close() is false for two NaN, so the case of no squares on both sides is asked first. A NaN on
  // one side only still counts as a difference.
  return (std::isnan(kept) && std::isnan(summed)) || close(kept, summed);
}

// Counts have to match exactly. Only the sums get an allowance, as their rounding depends on the
// order in which the rows were added.
bool same(const Sums& kept, const Sums& summed) {
  return kept.rows == summed.rows && close(kept.total, summed.total) && close(kept.abs_total, summed.abs_total) &&
         same_squares(kept.square_total, summed.square_total);
}

bool same(const WeightedSums& kept, const WeightedSums& summed) {
  return kept.rows == summed.rows && close(kept.weighted_total, summed.weighted_total) &&
         close(kept.weight_total, summed.weight_total);
}

std::string text_of(const Sums& sums) {
  return fmt::format("{} {} {} (строк: {})", sums.total, sums.abs_total, sums.square_total, sums.rows);
}

std::string text_of(const WeightedSums& sums) {
  return fmt::format("{} {} (дней: {})", sums.weighted_total, sums.weight_total, sums.rows);
}

// std::apply spreads the tuple, so one function serves keys of two and of three parts: "2024-03",
// "orders" and 42 become "2024-03 orders 42".
template <class Key>
std::string key_text(const Key& key) {
  return std::apply([](const auto&... parts) { return fmt::format("{}", fmt::join(std::tuple{parts...}, " ")); }, key);
}

// Counts and describes the differing cells. It holds a reference to the SumsCheck, which has to
// outlive it.
class Comparison {
 public:
  explicit Comparison(SumsCheck& check) : check_(check) {}

  // Compares the kept cells with the summed ones, keyed alike; a cell on one side only differs.
  template <class Key, class CellSums>
  void compare(std::string_view table, const std::map<Key, CellSums>& kept, const std::map<Key, CellSums>& summed) {
    // The first pass finds cells that differ or are missing from the table, the second only those
    // with no rows behind them. A key on both sides is judged in the first pass alone, so no cell
    // is counted twice.
    for (const auto& [key, sums] : summed) {
      const auto found = kept.find(key);
      if (found == kept.end()) {
        differ(table, key_text(key), "ничего", text_of(sums));
      } else if (!same(found->second, sums)) {
        differ(table, key_text(key), text_of(found->second), text_of(sums));
      }
    }
    for (const auto& [key, sums] : kept) {
      if (!summed.contains(key)) differ(table, key_text(key), text_of(sums), "ничего");
    }
  }

 private:
  void differ(std::string_view table, const std::string& key, const std::string& kept, const std::string& summed) {
    ++check_.cells_differing;
    // Only the texts are limited: twelve differing cells give a count of 12 and five texts.
    if (check_.first_differences.size() < differences_shown) {
      check_.first_differences.push_back(fmt::format("{} {}: хранится {}, по строкам {}", table, key, kept, summed));
    }
  }

  SumsCheck& check_;
};

using DayKey = std::tuple<std::string, std::string>;                     // date, metric
using MonthKey = std::tuple<std::string, std::string, std::int64_t>;     // month, metric, product
using WeightedDayKey = std::tuple<std::string, std::string>;                  // date, pair
using WeightedMonthKey = std::tuple<std::string, std::string, std::int64_t>;  // month, pair, product

// Pairs are keyed by this text rather than by their index, so that a reported difference names
// both metrics.
std::string pair_name(std::size_t pair) {
  return fmt::format("{}/{}", weighted_pairs[pair].weight_metric, weighted_pairs[pair].value_metric);
}

// GROUP BY of the rows, or the kept day cells: the key's columns first (texts, then the product
// where it has one), then the four sums.
template <class Key>
std::expected<std::map<Key, Sums>, sqlite::Error> read_cells(sqlite::Connection& connection, std::string_view sql,
                                                             std::span<const sqlite::Param> params) {
  // The key's type says where the sums begin: a DayKey has two parts, so they start at column 2,
  // and a MonthKey has three, so they start at column 3.
  constexpr int key_columns = static_cast<int>(std::tuple_size_v<Key>);
  std::map<Key, Sums> cells;
  auto read = connection.visit_rows(
      sql, params,
      [](const sqlite::Row& row) -> std::expected<std::pair<Key, Sums>, sqlite::Error> {
        auto first = row.get<std::string>(0);
        if (!first) return std::unexpected(first.error());
        auto second = row.get<std::string>(1);
        if (!second) return std::unexpected(second.error());
        auto sums = read_sums(row, key_columns);
        if (!sums) return std::unexpected(sums.error());
        // The product is read only for a key of three parts; for one of two, column 2 already
        // holds the total.
        if constexpr (key_columns == 2) {
          return std::pair{Key{std::move(*first), std::move(*second)}, *sums};
        } else {
          auto product = row.get<std::int64_t>(2);
          if (!product) return std::unexpected(product.error());
          return std::pair{Key{std::move(*first), std::move(*second), *product}, *sums};
        }
      },
      [&](std::pair<Key, Sums>& cell) { cells.emplace(std::move(cell)); });
  if (!read) return std::unexpected(read.error());
  return cells;
}

// All five sources are asked, because a month's cells can outlive its rows and must still be
// compared. The set drops repeats and sorts, so the differences shown come from the earliest
// months.
std::expected<std::vector<std::string>, sqlite::Error> checked_months(sqlite::Connection& connection) {
  std::set<std::string> months;
  for (std::string_view sql : {"SELECT DISTINCT substr(date, 1, 7) FROM normalized_metrics",
                               "SELECT DISTINCT substr(date, 1, 7) FROM metric_day_sums",
                               "SELECT DISTINCT month FROM metric_month_sums",
                               "SELECT DISTINCT substr(date, 1, 7) FROM weighted_day_sums",
                               "SELECT DISTINCT month FROM weighted_month_sums"}) {
    auto read = connection.visit_rows(sql, {}, sqlite::first_column<std::string>,
                                      [&](std::string& month) { months.insert(std::move(month)); });
    if (!read) return std::unexpected(read.error());
  }
  return std::vector<std::string>(months.begin(), months.end());
}

std::expected<void, sqlite::Error> check_month(sqlite::Connection& connection, const std::string& month,
                                               Comparison& comparison) {
  const std::string after_month = month + "\xff";
  // For "2024-03" these are the range "2024-03" to "2024-03\xff" and then the month itself. The
  // third matters for a date shorter than a month: the range of "2024" would also take in
  // "2024-03-01", which its substr rules out.
  const std::array<sqlite::Param, 3> rows_of_month{month, after_month, month};
  auto summed_days = read_cells<DayKey>(
      connection,
      fmt::format("SELECT date, metric, sum(value), sum(abs(value)), sum(value * value), count(*) "
                  "FROM normalized_metrics WHERE {} GROUP BY date, metric",
                  in_month),
      rows_of_month);
  if (!summed_days) return std::unexpected(summed_days.error());
  auto kept_days = read_cells<DayKey>(connection,
                                      "SELECT date, metric, total, abs_total, square_total, rows FROM metric_day_sums "
                                      "WHERE date >= ?1 AND date < ?2 AND substr(date, 1, 7) = ?3",
                                      rows_of_month);
  if (!kept_days) return std::unexpected(kept_days.error());
  // The kept map goes first. Both maps have one type, so swapping them would compile and turn the
  // report around.
  comparison.compare("metric_day_sums", *kept_days, *summed_days);

  // The month is left out of GROUP BY, as the WHERE leaves a single value of it.
  auto summed = read_cells<MonthKey>(
      connection,
      fmt::format("SELECT substr(date, 1, 7), metric, product_id, sum(value), sum(abs(value)), sum(value * value), "
                  "count(*) FROM normalized_metrics WHERE {} GROUP BY metric, product_id",
                  in_month),
      rows_of_month);
  if (!summed) return std::unexpected(summed.error());
  // The rows give squares for every metric, while some month cells keep none. NaN takes the place
  // of those squares, so that same_squares() does not report each such cell.
  for (auto& [key, sums] : *summed) {
    if (!month_cells_keep_squares(std::get<1>(key))) sums.square_total = std::numeric_limits<double>::quiet_NaN();
  }
  std::map<MonthKey, Sums> kept_months;
  // The cell's texts are copied into the key, because the map is used after the visit.
  auto cells = visit_month_cells(connection, month, month, [&](const MonthCell& cell) {
    kept_months.emplace(MonthKey{std::string(cell.month), std::string(cell.metric), cell.product}, cell.sums);
  });
  if (!cells) return cells;
  comparison.compare("metric_month_sums", kept_months, *summed);

  std::map<WeightedDayKey, WeightedSums> summed_weighted_days;
  std::map<WeightedMonthKey, WeightedSums> summed_weighted_months;
  // One pass over the parts fills both maps, and a key met for the first time starts from empty
  // sums. The month key is the argument itself, as every date visited lies in that month.
  auto parts = visit_weighted_parts(
      connection, in_month, std::vector<sqlite::Param>(rows_of_month.begin(), rows_of_month.end()),
      [&](const std::string& date, std::int64_t product, std::size_t pair, const WeightedPart& part) {
        summed_weighted_days[{date, pair_name(pair)}].add_part(part, +1);
        summed_weighted_months[{month, pair_name(pair), product}].add_part(part, +1);
      });
  if (!parts) return parts;
  std::map<WeightedDayKey, WeightedSums> kept_weighted_days;
  // Each pair is read by its two metric names, and its index gives the same pair_name() text that
  // the summed side has as its key.
  for (std::size_t pair = 0; pair < weighted_pairs.size(); ++pair) {
    auto read = connection.visit_rows(
        "SELECT date, weighted_total, weight_total, rows FROM weighted_day_sums WHERE date >= ?1 AND date < ?2 AND "
        "substr(date, 1, 7) = ?3 AND weight_metric = ?4 AND value_metric = ?5",
        {month, after_month, month, weighted_pairs[pair].weight_metric, weighted_pairs[pair].value_metric},
        [](const sqlite::Row& row) -> std::expected<std::pair<std::string, WeightedSums>, sqlite::Error> {
          auto date = row.get<std::string>(0);
          if (!date) return std::unexpected(date.error());
          auto sums = read_weighted_sums(row, 1);
          if (!sums) return std::unexpected(sums.error());
          return std::pair{std::move(*date), *sums};
        },
        [&](std::pair<std::string, WeightedSums>& cell) {
          kept_weighted_days.emplace(WeightedDayKey{std::move(cell.first), pair_name(pair)}, cell.second);
        });
    if (!read) return read;
  }
  comparison.compare("weighted_day_sums", kept_weighted_days, summed_weighted_days);
  std::map<WeightedMonthKey, WeightedSums> kept_weighted_months;
  auto weighted_cells = visit_weighted_month_cells(connection, month, month, [&](const WeightedMonthCell& cell) {
    kept_weighted_months.emplace(WeightedMonthKey{std::string(cell.month), pair_name(cell.pair), cell.product},
                                 cell.sums);
  });
  if (!weighted_cells) return weighted_cells;
  comparison.compare("weighted_month_sums", kept_weighted_months, summed_weighted_months);
  return {};
}

}  // namespace

std::expected<SumsCheck, sqlite::Error> check_kept_sums(sqlite::Connection& connection) {
  SumsCheck check;
  auto state = read_sums_state(connection);
  if (!state) return std::unexpected(state.error());
  // In any state but yes the result goes back as it was made: not kept, with no differences.
  if (state->kept != SumsKept::yes) return check;
  check.kept = true;
  auto months = checked_months(connection);
  if (!months) return std::unexpected(months.error());
  Comparison comparison(check);
  for (const std::string& month : *months) {
    // An error drops the differences found so far, so a caller gets either a whole check or the
    // error.
    if (auto checked = check_month(connection, month, comparison); !checked) return std::unexpected(checked.error());
  }
  return check;
}

}  // namespace quillon::analytics
