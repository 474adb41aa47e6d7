/*
 * Gathers what statements did to the rows of normalized_metrics and turns it into deltas of the
 * day and month sums. During a statement, upserting, replaced, came, deleting and told note what
 * happens to its rows; statement_ended moves the queued entries into days_, which holds a touched
 * metric's value before the change and now, by date and product. fold_into then reads the missing
 * halves of weighted pairs and folds the differences into SumDeltas. Dates and metrics are handled
 * as numbers that index dates_ and metric_names_, and stay valid because those lists only grow.
 */
#include "app/analytics/store/metric_sums/changed_days.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "app/analytics/store/metric_sums/product_cells.h"
#include "app/db/sql_placeholders.h"

namespace quillon::analytics {
namespace {

// The rows of a day among the products listed in ?2 (a JSON array) and the metrics numbered from
// ?3, each found through the table's unique key, in one statement: a lookup a product and metric
// costs less than a pass over a day of a thousand products' rows.
std::string stored_rows_sql(std::size_t metrics) {
  // CROSS JOIN makes SQLite keep the written order, with the asked products outside and the table
  // inside; reordered, it could scan the day's rows instead.
  return fmt::format(
      "SELECT rows.product_id, rows.metric, rows.value FROM json_each(?2) AS asked "
      "CROSS JOIN normalized_metrics AS rows ON rows.date = ?1 AND rows.product_id = asked.value "
      "AND rows.metric IN ({})",
      db::id_placeholders(metrics));
}

constexpr std::string_view kept_day_rows_sql =
    "SELECT coalesce(sum(rows), 0) FROM metric_day_sums WHERE date = ?1 AND metric = ?2";

// Which products may have a row of a metric on a day that a change has not met: none when neither
// the kept day cell nor what the change gathered counts a row that day; else those the kept month
// cells count and those the change gathered a month cell of.
class RowsOfMetric {
 public:
  // The kept count does not include what deltas has gathered, so the two are added: 3 kept and -3
  // gathered give 0, and the month cells need no visit. The object keeps a pointer to deltas,
  // which has to outlive it.
  static std::expected<RowsOfMetric, sqlite::Error> read(sqlite::Connection& connection, const std::string& day,
                                                         const std::string& metric, const SumDeltas& deltas) {
    RowsOfMetric rows(month_of(day), metric, deltas);
    auto kept = connection.query_one(kept_day_rows_sql, {day, metric}, sqlite::first_column<std::int64_t>);
    if (!kept) return std::unexpected(kept.error());
    rows.none_ = *kept + deltas.day_rows(day, metric) <= 0;
    if (rows.none_) return rows;
    auto cells = visit_month_cells_of(connection, rows.month_, rows.month_, metric,
                                      [&](const MonthCell& cell) { rows.kept_products_.push_back(cell.product); });
    if (!cells) return std::unexpected(cells.error());
    return rows;
  }

  bool none() const { return none_; }
  const std::string& metric() const { return metric_; }
  // A month cell says that the product has rows somewhere in the month, not on this day. Saying
  // yes too often costs a lookup that finds nothing; a wrong no would leave a value unread and the
  // weighted sums incomplete.
  bool may_have(std::int64_t product) const {
    return !none_ && (std::ranges::binary_search(kept_products_, product) ||
                      deltas_->gathers_month_cell(month_, metric_, product));
  }

 private:
  RowsOfMetric(std::string_view month, std::string metric, const SumDeltas& deltas)
      : month_(month), metric_(std::move(metric)), deltas_(&deltas) {}

  std::string month_;
  std::string metric_;
  const SumDeltas* deltas_;
  bool none_ = false;
  std::vector<std::int64_t> kept_products_;  // in order, as the cells hold them
};

void add_once(std::vector<std::uint32_t>& metrics, std::uint32_t metric) {
  if (std::ranges::find(metrics, metric) == metrics.end()) metrics.push_back(metric);
}

// What a fold adds to the cells of one date and of its month, per key (a metric's number or a
// pair's index), the month's in product order; handed over when the fold moves to another date or
// month. The days are folded in product order, so that a one-day fold's changes come past the last
// and cost no search.
template <class Sums, class Cell>
class FoldedCells {
 public:
  explicit FoldedCells(std::size_t keys) : date_(keys), month_(keys) {}

  void add(std::uint32_t key, std::int64_t product, const Sums& delta) {
    date_[key].add(delta);
    add_cell(month_[key], product, delta);
  }

  // Calls hand(key, sums) for each key whose cell of the date changes, and forgets them.
  template <class Hand>
  void hand_over_date(Hand&& hand) {
    for (std::uint32_t key = 0; key < date_.size(); ++key) {
      // One product losing a 5 and another gaining a 5 cancel in the date's cell, which is
      // skipped, while the month still holds -5 and +5 for the two products.
      if (date_[key].changes_nothing()) continue;
      hand(key, date_[key]);
      date_[key] = {};
    }
  }
  // Calls hand(key, cells) for each key whose cells of the month change, and forgets them.
  template <class Hand>
  void hand_over_month(Hand&& hand) {
    for (std::uint32_t key = 0; key < month_.size(); ++key) {
      if (month_[key].empty()) continue;
      hand(key, std::span<const Cell>(month_[key]));
      month_[key].clear();
    }
  }

 private:
  std::vector<Sums> date_;
  std::vector<std::vector<Cell>> month_;
};

}  // namespace

// RowChange::before takes a column's position in the table, so the positions are asked of the
// schema and not assumed; cid is that position.
std::expected<ChangedDays::Columns, sqlite::Error> ChangedDays::columns_of(sqlite::Connection& connection) {
  Columns columns;
  auto read = connection.visit_rows(
      "SELECT name, cid FROM pragma_table_info('normalized_metrics')", {},
      [](const sqlite::Row& row) -> std::expected<std::pair<std::string, int>, sqlite::Error> {
        auto name = row.get<std::string>(0);
        if (!name) return std::unexpected(name.error());
        auto position = row.get<int>(1);
        if (!position) return std::unexpected(position.error());
        return std::pair{std::move(*name), *position};
      },
      [&](const std::pair<std::string, int>& column) {
        for (auto [name, field] : {std::pair{"date", &columns.date}, {"product_id", &columns.product},
                                   {"metric", &columns.metric}, {"value", &columns.value}}) {
          if (column.first == name) *field = column.second;
        }
      });
  if (!read) return std::unexpected(read.error());
  return columns;
}

// The pairs' metrics get the lowest numbers because fold uses them as indexes into an array of 2 *
// weighted_pairs.size() entries. A metric shared by several pairs gets one number, so
// pair_metric_count_ can be below that size but not above it.
ChangedDays::ChangedDays(Columns columns) : columns_(columns) {
  for (std::size_t pair = 0; pair < weighted_pairs.size(); ++pair) {
    pair_metrics_[pair] = {number_of(weighted_pairs[pair].weight_metric, metric_numbers_, metric_names_),
                           number_of(weighted_pairs[pair].value_metric, metric_numbers_, metric_names_)};
  }
  pair_metric_count_ = static_cast<std::uint32_t>(metric_names_.size());
}

std::uint32_t ChangedDays::number_of(std::string_view text, Numbers& numbers, std::vector<std::string>& texts) {
  if (const auto found = numbers.find(text); found != numbers.end()) return found->second;
  const auto number = static_cast<std::uint32_t>(texts.size());
  texts.emplace_back(text);
  numbers.emplace(std::string(text), number);
  return number;
}

std::uint32_t ChangedDays::date_number(std::string_view date) {
  if (!last_date_ || dates_[*last_date_] != date) last_date_ = number_of(date, date_numbers_, dates_);
  return *last_date_;
}

// next_metric_ remembers which metric followed which, so a repeating order costs one string
// comparison instead of a lookup. After a, b, a the follower of a is b: if b comes next, its
// number is found at once; otherwise the lookup runs and overwrites the follower.
std::uint32_t ChangedDays::metric_number(std::string_view metric) {
  constexpr auto none = std::numeric_limits<std::uint32_t>::max();
  std::uint32_t number = last_metric_ && *last_metric_ < next_metric_.size() ? next_metric_[*last_metric_] : none;
  if (number == none || metric_names_[number] != metric) {
    number = number_of(metric, metric_numbers_, metric_names_);
    if (last_metric_) {
      if (next_metric_.size() <= *last_metric_) next_metric_.resize(metric_names_.size(), none);
      next_metric_[*last_metric_] = number;
    }
  }
  last_metric_ = number;
  return number;
}

ChangedDays::DayValues& ChangedDays::values_of(const DayKey& day) {
  // Successive calls for one day reuse the cached pointer. This relies on days_ keeping its
  // entries in place as others are added, and on fold_into resetting the pointer when it empties
  // days_.
  if (!last_values_ || last_day_ != day) {
    const auto [at, added] = days_.try_emplace(day);
    // Room for the metrics of most product-days at once.
    if (added) at->second.reserve(8);
    last_values_ = &at->second;
    last_day_ = day;
  }
  return *last_values_;
}

ChangedDays::MetricValue* ChangedDays::find(DayValues& values, std::uint32_t metric) {
  const auto found = std::ranges::find(values, metric, &MetricValue::metric);
  return found == values.end() ? nullptr : &*found;
}

// Has to come before replaced and came for the same row, which take the day and metric from it;
// the 0 and true are not used.
void ChangedDays::upserting(std::string_view date, std::int64_t product, std::string_view metric) {
  upserted_ = Told{{date_number(date), product}, metric_number(metric), 0, true};
}

// Queues the old value as gone; came then queues the new one. Without an announced row, or with a
// value that is no number, readable_ turns false, and statement_ended does not set it back.
void ChangedDays::replaced(const sqlite::ValueView& value) {
  const std::optional<double> number = value.number();
  if (!upserted_ || !number) {
    readable_ = false;
    return;
  }
  pending_.push_back({upserted_->day, upserted_->metric, *number, false});
}

// Needs upserting to have run in the same statement, as statement_ended empties upserted_.
void ChangedDays::came(double value) {
  pending_.push_back({upserted_->day, upserted_->metric, value, true});
}

void ChangedDays::deleting(std::string_view date) { deleted_date_ = date_number(date); }

void ChangedDays::told(const sqlite::RowChange& change) {
  if (change.kind() != sqlite::RowChange::Kind::remove) {
    readable_ = false;  // a deletion that writes rows: no trigger of the table is known to
    return;
  }
  // A date announced through deleting holds for each row the statement removes; otherwise the date
  // is read from the row and must be text.
  std::optional<std::uint32_t> date = deleted_date_;
  if (!date) {
    const sqlite::ValueView stored = change.before(columns_.date);
    if (stored.storage != sqlite::StorageClass::text) {
      readable_ = false;
      return;
    }
    date = date_number(stored.bytes);
  }
  const sqlite::ValueView product = change.before(columns_.product);
  const sqlite::ValueView metric = change.before(columns_.metric);
  const std::optional<double> value = change.before(columns_.value).number();
  if (product.storage != sqlite::StorageClass::integer || metric.storage != sqlite::StorageClass::text || !value) {
    readable_ = false;
    return;
  }
  pending_.push_back({{*date, product.integer}, metric_number(metric.bytes), *value, false});
}

void ChangedDays::statement_ended(bool succeeded) {
  // Entries are applied in the order they were queued, so a replaced value goes before the new one
  // comes. A failed statement's entries are dropped, and days_ reflects just the statements that
  // succeeded.
  if (succeeded) std::ranges::for_each(pending_, [&](const Told& told) { apply(told); });
  pending_.clear();
  upserted_.reset();
  deleted_date_.reset();
}

// The value before is set when a metric is first met and stays; now follows each entry. Replacing
// 5 by 7 first gives before 5 and now empty, then now 7. A new row that came and went again ends
// with both empty, which counts as no change.
void ChangedDays::apply(const Told& told) {
  DayValues& values = values_of(told.day);
  MetricValue* known = find(values, told.metric);
  if (told.came) {
    if (known) {
      known->now = told.value;
    } else {
      values.push_back({told.metric, std::nullopt, told.value});
    }
    return;
  }
  // A row that goes and was not touched before had this value before the change.
  if (!known) known = &values.emplace_back(MetricValue{told.metric, told.value, told.value});
  known->now.reset();
}

// Fetches the metrics wanted of some products on one date, narrowing the request first: metrics
// without rows that day drop out, then products that cannot have a row of a metric asked of them.
// If either list runs empty, no statement is prepared.
std::expected<void, sqlite::Error> ChangedDays::read_wanted(sqlite::Connection& connection, std::uint32_t date,
                                                            const Wanted& wanted, const SumDeltas& deltas) {
  // Copies, as reading numbers the metrics it meets.
  const std::string day = dates_[date];
  std::vector<std::uint32_t> metrics;
  for (const auto& [product, asked] : wanted) std::ranges::for_each(asked, [&](std::uint32_t m) { add_once(metrics, m); });
  std::vector<std::pair<std::uint32_t, RowsOfMetric>> rows_of;
  for (const std::uint32_t metric : metrics) {
    auto rows = RowsOfMetric::read(connection, day, metric_names_[metric], deltas);
    if (!rows) return std::unexpected(rows.error());
    if (!rows->none()) rows_of.emplace_back(metric, std::move(*rows));
  }
  if (rows_of.empty()) return {};
  const auto may_have_any = [&](std::int64_t product, const std::vector<std::uint32_t>& asked) {
    return std::ranges::any_of(rows_of, [&](const auto& metric_rows) {
      return std::ranges::find(asked, metric_rows.first) != asked.end() && metric_rows.second.may_have(product);
    });
  };
  std::vector<std::int64_t> products;
  for (const auto& [product, asked] : wanted) {
    if (may_have_any(product, asked)) products.push_back(product);
  }
  if (products.empty()) return {};
  const std::string product_list = fmt::format("[{}]", fmt::join(products, ","));
  std::vector<sqlite::Param> params{day, product_list};
  for (const auto& [metric, rows] : rows_of) params.emplace_back(rows.metric());
  auto statement = connection.prepare(stored_rows_sql(rows_of.size()));
  if (!statement) return std::unexpected(statement.error());
  if (auto bound = statement->bind(std::span<const sqlite::Param>(params)); !bound) return bound;
  for (;;) {
    auto stepped = statement->step();
    if (!stepped) return std::unexpected(stepped.error());
    if (!*stepped) return {};
    auto product = statement->row().get<std::int64_t>(0);
    if (!product) return std::unexpected(product.error());
    auto metric = statement->row().get<std::string_view>(1);
    if (!metric) return std::unexpected(metric.error());
    const std::uint32_t number = number_of(*metric, metric_numbers_, metric_names_);
    const auto asked = wanted.find(*product);
    // The statement crosses the listed products with the listed metrics, so it can return a metric
    // for a product it was not asked of; such rows are passed over.
    if (asked == wanted.end() || std::ranges::find(asked->second, number) == asked->second.end()) continue;
    auto value = statement->row().get<double>(2);
    if (!value) return std::unexpected(value.error());
    DayValues& values = values_of({date, *product});
    // The change did not touch this value, so before and now are equal and it adds nothing to the
    // metric's own sums.
    if (!find(values, number)) values.push_back({number, *value, *value});
  }
}

// If a weight goes from 10 to 20 and the change does not know the value metric, the weighted total
// cannot be worked out, so the value is read from the table. All reads finish before fold runs, so
// a failed one leaves deltas untouched and days_ still holding the changes.
std::expected<void, sqlite::Error> ChangedDays::fold_into(sqlite::Connection& connection, SumDeltas& deltas) {
  // Where one metric of a pair changed, the other as it stands, unless the change knows it.
  std::map<std::uint32_t, Wanted> wanted;
  for (auto& [day, values] : days_) {
    const auto changed = [](const MetricValue* value) { return value && value->before != value->now; };
    for (const auto& [weight, value] : pair_metrics_) {
      const MetricValue* weight_value = find(values, weight);
      const MetricValue* value_value = find(values, value);
      if (changed(weight_value) && !value_value) add_once(wanted[day.first][day.second], value);
      if (changed(value_value) && !weight_value) add_once(wanted[day.first][day.second], weight);
    }
  }
  for (const auto& [date, products] : wanted) {
    if (auto read = read_wanted(connection, date, products, deltas); !read) return read;
  }
  fold(deltas);
  days_.clear();
  last_values_ = nullptr;
  return {};
}

// Walks days_ once, collecting cells for the current date and month. It has to run after the
// reads, because those can number new metrics and metric_cells is sized by metric_names_.
void ChangedDays::fold(SumDeltas& deltas) {
  // The month of each date, numbered.
  std::vector<std::string> months;
  Numbers month_numbers;
  std::vector<std::uint32_t> month_of_date(dates_.size());
  for (std::size_t date = 0; date < dates_.size(); ++date) {
    month_of_date[date] = number_of(month_of(dates_[date]), month_numbers, months);
  }
  FoldedCells<Sums, ProductSums> metric_cells(metric_names_.size());
  FoldedCells<WeightedSums, ProductWeightedSums> pair_cells(weighted_pairs.size());
  std::optional<std::uint32_t> folded_date;
  const auto hand_over_date = [&] {
    const std::string& date = dates_[*folded_date];
    metric_cells.hand_over_date([&](std::uint32_t metric, const Sums& sums) {
      deltas.add_day_cell(date, metric_names_[metric], sums);
    });
    pair_cells.hand_over_date([&](std::uint32_t pair, const WeightedSums& sums) {
      deltas.add_weighted_day_cell(date, pair, sums);
    });
  };
  const auto hand_over_month = [&] {
    const std::string& month = months[month_of_date[*folded_date]];
    metric_cells.hand_over_month([&](std::uint32_t metric, std::span<const ProductSums> cells) {
      deltas.add_month_cells(month, metric_names_[metric], cells);
    });
    pair_cells.hand_over_month([&](std::uint32_t pair, std::span<const ProductWeightedSums> cells) {
      deltas.add_weighted_month_cells(month, pair, cells);
    });
  };
  for (auto& [day, values] : days_) {
    const auto [date, product] = day;
    if (folded_date != date) {
      if (folded_date) hand_over_date();
      // Both hand-overs name their cells by folded_date, so they run before it moves on. Dates are
      // numbered as met, not by calendar, so a month may come round again; its cells are then
      // handed over in parts.
      if (folded_date && month_of_date[*folded_date] != month_of_date[date]) hand_over_month();
      folded_date = date;
    }
    // The pairs' metrics are numbered first.
    std::array<const MetricValue*, 2 * weighted_pairs.size()> pair_values{};
    bool changed = false;
    for (const MetricValue& value : values) {
      if (value.metric < pair_metric_count_) pair_values[value.metric] = &value;
      if (value.before == value.now) continue;
      changed = true;
      Sums delta;
      if (value.before) delta.add_row(*value.before, -1);
      if (value.now) delta.add_row(*value.now, +1);
      metric_cells.add(value.metric, product, delta);
    }
    if (!changed) continue;
    const auto of = [&](std::uint32_t metric, bool now) -> std::optional<double> {
      const MetricValue* value = pair_values[metric];
      if (!value) return std::nullopt;
      return now ? value->now : value->before;
    };
    for (std::size_t pair = 0; pair < weighted_pairs.size(); ++pair) {
      const auto [weight, value] = pair_metrics_[pair];
      // A part exists where the weight is above 0 and the value is not 0. With weight 100 and a
      // value going from 3 to 4, the weighted parts are 300 and 400, so the delta is +100
      // weighted, 0 weight and 0 rows; if the value goes to 0 instead, it is -300, -100 and -1.
      const auto before = weighted_part(of(weight, false), of(value, false));
      const auto now = weighted_part(of(weight, true), of(value, true));
      if (before && now && before->weighted == now->weighted && before->weight == now->weight) continue;
      WeightedSums delta;
      if (before) delta.add_part(*before, -1);
      if (now) delta.add_part(*now, +1);
      if (delta.changes_nothing()) continue;
      pair_cells.add(static_cast<std::uint32_t>(pair), product, delta);
    }
  }
  // With no day gathered there is no date or month for the hand-overs to name.
  if (!folded_date) return;
  hand_over_date();
  hand_over_month();
}

}  // namespace quillon::analytics
