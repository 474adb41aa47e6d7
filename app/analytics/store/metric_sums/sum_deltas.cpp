/*
 * Gathers signed changes to day and month cells in four ordered maps and writes them to their
 * tables together. A day cell is one sum per key, while a month entry is a list of products that
 * the adding methods keep in product order. Lookups go through cell_of with keys of views, and the
 * map's own key is made only for a new cell. write sends the day cells through add_cells, which
 * deletes those left without rows, hands the month cells to add_to_month_cells, and leaves the
 * maps empty.
 */
#include "app/analytics/store/metric_sums/sum_deltas.h"

#include <array>
#include <optional>
#include <span>
#include <utility>

#include "app/analytics/store/metric_sums/product_cells.h"
#include "core/sqlite/statement.h"

namespace quillon::analytics {
namespace {

// In the update a bare column is the stored value and `excluded` the delta, so a cell of 5 rows
// given a delta of -2 answers 3. The text must end with answering_rows, which add_cells cuts off.
constexpr std::string_view day_upsert_sql =
    "INSERT INTO metric_day_sums (date, metric, total, abs_total, square_total, rows) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT (date, metric) DO UPDATE SET "
    "total = total + excluded.total, abs_total = abs_total + excluded.abs_total, "
    "square_total = square_total + excluded.square_total, rows = rows + excluded.rows RETURNING rows";
constexpr std::string_view day_delete_sql = "DELETE FROM metric_day_sums WHERE date = ?1 AND metric = ?2";

constexpr std::string_view weighted_day_upsert_sql =
    "INSERT INTO weighted_day_sums (date, weight_metric, value_metric, weighted_total, weight_total, rows) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT (date, weight_metric, value_metric) DO UPDATE SET "
    "weighted_total = weighted_total + excluded.weighted_total, "
    "weight_total = weight_total + excluded.weight_total, rows = rows + excluded.rows RETURNING rows";
constexpr std::string_view weighted_day_delete_sql =
    "DELETE FROM weighted_day_sums WHERE date = ?1 AND weight_metric = ?2 AND value_metric = ?3";

// Builds the array in one initialiser, the key's parameters first, as the upserts number them: two
// of the key and four of the delta become ?1 to ?6.
template <std::size_t A, std::size_t B>
std::array<sqlite::Param, A + B> joined(const std::array<sqlite::Param, A>& first,
                                        const std::array<sqlite::Param, B>& second) {
  return [&]<std::size_t... I, std::size_t... J>(std::index_sequence<I...>, std::index_sequence<J...>) {
    return std::array<sqlite::Param, A + B>{first[I]..., second[J]...};
  }(std::make_index_sequence<A>{}, std::make_index_sequence<B>{});
}

// Must match the end of both upserts to the character: add_cells drops this length, 15, from them
// without comparing.
constexpr std::string_view answering_rows = " RETURNING rows";

// Adds each cell of `cells` with `upsert` (its key's parameters, then the delta's, answering the
// rows the cell then has) and deletes with `remove` (the key's parameters) a cell left without rows.
// Only a delta that takes rows away can leave a cell without any; the others are added without
// asking.
template <class Cells, class KeyParams, class DeltaParams>
std::expected<void, sqlite::Error> add_cells(sqlite::Connection& connection, std::string_view upsert,
                                             std::string_view remove, const Cells& cells, KeyParams key_params,
                                             DeltaParams delta_params) {
  if (cells.empty()) return {};
  auto adding = connection.prepare(upsert.substr(0, upsert.size() - answering_rows.size()));
  if (!adding) return std::unexpected(adding.error());
  // These two are prepared at the first delta that takes rows away, so a change that only adds
  // rows prepares a single statement.
  std::optional<sqlite::Statement> taking;
  std::optional<sqlite::Statement> removing;
  for (const auto& [key, delta] : cells) {
    // Skipped so that it neither touches a stored cell nor creates one.
    if (delta.changes_nothing()) continue;
    const auto keys = key_params(key);
    const auto params = joined(keys, delta_params(delta));
    // Zero belongs here: a value replaced by another changes the totals but not the number of
    // rows, so it cannot empty the cell.
    if (delta.rows >= 0) {
      if (auto bound = adding->bind(std::span<const sqlite::Param>(params)); !bound) return bound;
      if (auto ran = adding->run(); !ran) return ran;
      continue;
    }
    if (!taking) {
      auto prepared = connection.prepare(upsert);
      if (!prepared) return std::unexpected(prepared.error());
      taking.emplace(std::move(*prepared));
      auto prepared_removal = connection.prepare(remove);
      if (!prepared_removal) return std::unexpected(prepared_removal.error());
      removing.emplace(std::move(*prepared_removal));
    }
    if (auto bound = taking->bind(std::span<const sqlite::Param>(params)); !bound) return bound;
    auto stepped = taking->step();
    if (!stepped) return std::unexpected(stepped.error());
    // The count is read before run finishes the statement, while its row is still there. An upsert
    // that answers no row counts as 0.
    auto rows = *stepped ? taking->row().get<std::int64_t>(0) : std::expected<std::int64_t, sqlite::Error>(0);
    if (!rows) return std::unexpected(rows.error());
    if (auto finished = taking->run(); !finished) return finished;
    // A stored cell of 2 rows given -1 keeps 1 and stays; given -2 it has 0 and is deleted, and
    // any rounding left in its totals goes with it.
    if (*rows > 0) continue;
    if (auto bound = removing->bind(std::span<const sqlite::Param>(keys)); !bound) return bound;
    if (auto removed = removing->run(); !removed) return removed;
  }
  return {};
}

// In the order of ?3 to ?6 of day_upsert_sql.
std::array<sqlite::Param, 4> sum_params(const Sums& delta) {
  return {delta.total, delta.abs_total, delta.square_total, delta.rows};
}
// In the order of ?4 to ?6 of weighted_day_upsert_sql, after a key of three parameters.
std::array<sqlite::Param, 3> weighted_params(const WeightedSums& delta) {
  return {delta.weighted_total, delta.weight_total, delta.rows};
}

// The cell of `key` (a key of views), added when it is not gathered yet.
template <class Cells, class Key>
typename Cells::mapped_type& cell_of(Cells& cells, const Key& key) {
  // Finds the first key not below `key`. If `key` is below that one, it is missing, and the place
  // found serves as the hint for adding it, so a miss costs no second search.
  auto found = cells.lower_bound(key);
  if (found == cells.end() || cells.key_comp()(key, found->first)) {
    found = cells.emplace_hint(found, std::make_from_tuple<typename Cells::key_type>(key),
                               typename Cells::mapped_type{});
  }
  return found->second;
}

// Adds cells, in product order, to gathered cells in product order.
template <class Cell>
void add_cells_to(std::vector<Cell>& gathered, std::span<const Cell> cells) {
  // A merge in one pass, which needs both lists in product order: products 1 and 3 with 3 and 5
  // added give 1, 3 and 5, with the sums of 3 added up.
  gathered = with_cells_added(std::span<const Cell>(gathered), cells);
}

// Counts products, not groups, since the lists are what grows: two groups of 3 and 4 products
// count 7.
template <class Groups>
std::size_t products_in(const Groups& groups) {
  std::size_t products = 0;
  for (const auto& group : groups) products += group.second.size();
  return products;
}

}  // namespace

// "2024-03-15" gives "2024-03". The result is a view into `date` and lives no longer than its
// text.
std::string_view month_of(std::string_view date) { return date.substr(0, 7); }

void SumDeltas::add_day_cell(std::string_view date, std::string_view metric, const Sums& sums) {
  cell_of(days_, std::tuple{date, metric}).add(sums);
}

void SumDeltas::add_weighted_day_cell(std::string_view date, std::size_t pair, const WeightedSums& sums) {
  cell_of(weighted_days_, std::tuple{date, pair}).add(sums);
}

void SumDeltas::add_month_cells(std::string_view month, std::string_view metric, std::span<const ProductSums> cells) {
  add_cells_to(cell_of(months_, std::tuple{month, metric}), cells);
}

void SumDeltas::add_weighted_month_cells(std::string_view month, std::size_t pair,
                                         std::span<const ProductWeightedSums> cells) {
  add_cells_to(cell_of(weighted_months_, std::tuple{month, pair}), cells);
}

// Adds the same part to the day's cell, which covers all products, and to the product's cell in
// the month. Both must get it, or the day and month sums would drift apart.
void SumDeltas::add_weighted(std::string_view date, std::int64_t product, std::size_t pair,
                             const WeightedPart& part) {
  cell_of(weighted_days_, std::tuple{date, pair}).add_part(part, +1);
  WeightedSums sums;
  sums.add_part(part, +1);
  add_cell(cell_of(weighted_months_, std::tuple{month_of(date), pair}), product, sums);
}

// Places a single product; for a whole list add_month_cells merges in one pass instead of
// inserting one by one.
void SumDeltas::add_month_cell(std::string_view month, std::string_view metric, std::int64_t product,
                               const Sums& sums) {
  add_cell(cell_of(months_, std::tuple{month, metric}), product, sums);
}

// A day cell counts as one and a month entry as the number of its products. MetricRowsChange
// compares this with its limit to decide when to write.
std::size_t SumDeltas::size() const {
  return days_.size() + weighted_days_.size() + products_in(months_) + products_in(weighted_months_);
}

// The change in rows gathered since the last write, not the count the table holds, so it can be
// negative; 0 when nothing is gathered for the key.
std::int64_t SumDeltas::day_rows(std::string_view date, std::string_view metric) const {
  const auto found = days_.find(std::tuple{date, metric});
  return found == days_.end() ? 0 : found->second.rows;
}

// True for a gathered cell even if its sums come to nothing; the table is not asked.
bool SumDeltas::gathers_month_cell(std::string_view month, std::string_view metric, std::int64_t product) const {
  const auto found = months_.find(std::tuple{month, metric});
  return found != months_.end() && has_cell(std::span<const ProductSums>(found->second), product);
}

std::expected<void, sqlite::Error> SumDeltas::write(sqlite::Connection& connection) {
  const auto pair_of = [](std::size_t pair) { return weighted_pairs[pair]; };
  auto written = add_cells(
      connection, day_upsert_sql, day_delete_sql, days_,
      [](const auto& key) { return std::array<sqlite::Param, 2>{std::get<0>(key), std::get<1>(key)}; }, sum_params);
  if (written) {
    written = add_cells(
        connection, weighted_day_upsert_sql, weighted_day_delete_sql, weighted_days_,
        [&](const auto& key) {
          // A gathered cell names its pair by index but the table by two metrics, so the key
          // becomes three parameters, the same three that the deletion takes.
          const WeightedPair pair = pair_of(std::get<1>(key));
          return std::array<sqlite::Param, 3>{std::get<0>(key), pair.weight_metric, pair.value_metric};
        },
        weighted_params);
  }
  if (written) written = add_to_month_cells(connection, months_);
  if (written) written = add_to_month_cells(connection, weighted_months_);
  // Cleared after a failure too, so a later write cannot add the same deltas twice. A failure can
  // leave some cells written, so the caller must then roll back its transaction or savepoint.
  days_.clear();
  weighted_days_.clear();
  months_.clear();
  weighted_months_.clear();
  return written;
}

}  // namespace quillon::analytics
