#include "app/analytics/store/metric_sums/rows_change.h"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "app/analytics/store/metric_sums/stored_metric_row.h"
#include "app/analytics/store/metric_sums/sums_state.h"
#include "core/sqlite/record_params.h"

namespace quillon::analytics {
namespace {

constexpr std::string_view upsert_sql =
    "INSERT INTO normalized_metrics (date, product_id, product_name, metric, value, unit, source)\n"
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)\n"
    "ON CONFLICT(date, product_id, metric) DO UPDATE SET\n"
    "product_name = excluded.product_name,\n"
    "value = excluded.value,\n"
    "unit = excluded.unit,\n"
    "source = excluded.source";

constexpr std::string_view read_day_sql =
    "SELECT metric, value FROM normalized_metrics WHERE date = ?1 AND product_id = ?2";

// Beyond these, what a change followed goes to the cells on the way.
constexpr std::size_t followed_days_limit = 4096;
constexpr std::size_t gathered_cells_limit = 1 << 17;

// The selection's condition and its parameters, the dates first; no value is spliced into the text.
struct Condition {
  std::string text;
  std::vector<sqlite::Param> params;
};

Condition condition_of(const MetricRowsSelection& selection, bool with_source) {
  Condition condition{"date >= ?1 AND date <= ?2", {selection.date_from, selection.date_to}};
  if (selection.product) {
    condition.params.emplace_back(*selection.product);
    condition.text += fmt::format(" AND product_id = ?{}", condition.params.size());
  }
  if (with_source && selection.source) {
    condition.params.emplace_back(*selection.source);
    condition.text += fmt::format(" AND source = ?{}", condition.params.size());
  }
  return condition;
}

// The row and whether the selection's source takes it.
struct VisitedRow {
  StoredMetricRow row;
  bool selected = true;
};

std::expected<VisitedRow, sqlite::Error> read_visited(const sqlite::Row& row, bool with_source,
                                                      std::optional<std::string_view> source) {
  auto stored = read_stored_metric_row(row);
  if (!stored) return std::unexpected(stored.error());
  VisitedRow visited{std::move(*stored), true};
  if (with_source) {
    auto row_source = row.get<std::string_view>(4);
    if (!row_source) return std::unexpected(row_source.error());
    visited.selected = *row_source == *source;
  }
  return visited;
}

}  // namespace

std::expected<MetricRowsChange, sqlite::Error> MetricRowsChange::begin(sqlite::Connection& connection) {
  auto savepoint = Savepoint::begin(connection);
  if (!savepoint) return std::unexpected(savepoint.error());
  auto state = read_sums_state(connection);
  if (!state) return std::unexpected(state.error());
  if (state->kept == SumsKept::building) {
    if (auto forgotten = forget_sums(connection); !forgotten) return std::unexpected(forgotten.error());
  }
  return MetricRowsChange(connection, std::move(*savepoint), state->kept == SumsKept::yes);
}

std::expected<void, sqlite::Error> MetricRowsChange::follow(const ProductDay& day) {
  if (days_.contains(day)) return {};
  if (!read_day_) {
    auto prepared = connection_->prepare(read_day_sql);
    if (!prepared) return std::unexpected(prepared.error());
    read_day_.emplace(std::move(*prepared));
  }
  if (auto bound = read_day_->bind({day.first, day.second}); !bound) return bound;
  DayValues values;
  for (;;) {
    auto stepped = read_day_->step();
    if (!stepped) return std::unexpected(stepped.error());
    if (!*stepped) break;
    auto metric = read_day_->row().get<std::string>(0);
    if (!metric) return std::unexpected(metric.error());
    auto value = read_day_->row().get<double>(1);
    if (!value) return std::unexpected(value.error());
    values.push_back({std::move(*metric), *value, *value});
  }
  days_.emplace(day, std::move(values));
  return {};
}

std::expected<void, sqlite::Error> MetricRowsChange::upsert(std::span<const market::NormalizedMetricRow> rows) {
  if (rows.empty()) return {};
  if (kept_) {
    for (const auto& row : rows) {
      if (auto followed = follow({row.date, row.product_id}); !followed) return followed;
    }
  }
  auto statement = connection_->prepare(upsert_sql);
  if (!statement) return std::unexpected(statement.error());
  std::expected<void, sqlite::Error> written;
  std::size_t applied = 0;
  for (; applied < rows.size(); ++applied) {
    const auto params = sqlite::record_params(rows[applied]);
    written = statement->bind(std::span<const sqlite::Param>(params));
    if (written) written = statement->run();
    if (!written) break;
  }
  if (!kept_) return written;
  for (const auto& row : rows.first(applied)) {
    DayValues& values = days_[{row.date, row.product_id}];
    const auto found = std::ranges::find(values, row.metric, &MetricValue::metric);
    if (found == values.end()) {
      values.push_back({row.metric, std::nullopt, row.value});
    } else {
      found->now = row.value;
    }
  }
  if (auto folded = fold_when_large(); !folded) return folded;
  return written;
}

std::expected<std::int64_t, sqlite::Error> MetricRowsChange::erase(const MetricRowsSelection& selection) {
  const Condition deleted = condition_of(selection, true);
  if (kept_) {
    // Every row of the selected product-days, the selection's source or not: a weighted mean's part
    // of a product-day reads rows of other sources too. The rows of a product-day come together.
    const bool with_source = selection.source.has_value();
    const Condition visited = condition_of(selection, false);
    const std::string sql = fmt::format("SELECT date, product_id, metric, value{} FROM normalized_metrics WHERE {} "
                                        "ORDER BY date, product_id",
                                        with_source ? ", source" : "", visited.text);
    std::vector<VisitedRow> group;
    const auto close_group = [&]() -> std::expected<void, sqlite::Error> {
      if (std::ranges::none_of(group, &VisitedRow::selected)) return {};
      const ProductDay day{group.front().row.date, group.front().row.product};
      auto [entry, added] = days_.try_emplace(day);
      DayValues& values = entry->second;
      if (added) {
        for (const VisitedRow& visited_row : group) {
          const StoredMetricRow& row = visited_row.row;
          values.push_back({row.metric, row.value, row.value});
        }
      }
      for (const VisitedRow& visited_row : group) {
        if (!visited_row.selected) continue;
        const auto found = std::ranges::find(values, visited_row.row.metric, &MetricValue::metric);
        if (found != values.end()) found->now.reset();
      }
      return fold_when_large();
    };
    std::expected<void, sqlite::Error> closed;
    auto read = connection_->visit_rows(
        sql, std::span<const sqlite::Param>(visited.params),
        [&](const sqlite::Row& row) { return read_visited(row, with_source, selection.source); },
        [&](VisitedRow& row) {
          if (!group.empty() && (group.front().row.date != row.row.date || group.front().row.product != row.row.product)) {
            if (closed) closed = close_group();
            group.clear();
          }
          group.push_back(std::move(row));
        });
    if (!read) return std::unexpected(read.error());
    if (closed && !group.empty()) closed = close_group();
    if (!closed) return std::unexpected(closed.error());
  }
  return connection_->execute(fmt::format("DELETE FROM normalized_metrics WHERE {}", deleted.text),
                              std::span<const sqlite::Param>(deleted.params));
}

void MetricRowsChange::fold() {
  for (const auto& [day, values] : days_) {
    const auto& [date, product] = day;
    for (const MetricValue& value : values) {
      if (value.before == value.now) continue;
      if (value.before) deltas_.add_row(date, product, value.metric, *value.before, -1);
      if (value.now) deltas_.add_row(date, product, value.metric, *value.now, +1);
    }
    const auto lookup = [&](std::string_view metric, auto member) -> std::optional<double> {
      const auto found = std::ranges::find(values, metric, &MetricValue::metric);
      if (found == values.end()) return std::nullopt;
      return (*found).*member;
    };
    for (std::size_t pair = 0; pair < weighted_pairs.size(); ++pair) {
      const auto& [weight, value] = weighted_pairs[pair];
      const auto before = weighted_part(lookup(weight, &MetricValue::before), lookup(value, &MetricValue::before));
      const auto now = weighted_part(lookup(weight, &MetricValue::now), lookup(value, &MetricValue::now));
      if (before && now && before->weighted == now->weighted && before->weight == now->weight) continue;
      if (before) deltas_.add_weighted(date, product, pair, *before, -1);
      if (now) deltas_.add_weighted(date, product, pair, *now, +1);
    }
  }
  days_.clear();
}

std::expected<void, sqlite::Error> MetricRowsChange::fold_when_large() {
  if (days_.size() < followed_days_limit) return {};
  fold();
  if (deltas_.size() < gathered_cells_limit) return {};
  return deltas_.write(*connection_);
}

std::expected<void, sqlite::Error> MetricRowsChange::commit() {
  if (kept_) {
    fold();
    if (auto written = deltas_.write(*connection_); !written) return written;
  }
  return savepoint_.release();
}

}  // namespace quillon::analytics
