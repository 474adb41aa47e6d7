/*
 * Writes, replaces and deletes rows of `normalized_metrics` inside one savepoint and gathers what
 * that does to the kept sums. begin reads the state of the sums and creates days_, written_ and
 * the noting function only when they are kept; a null days_ tells the other methods to write rows
 * alone. Otherwise a row statement is announced to days_, tells the old values as it runs, and is
 * closed by statement_ended. What days_ follows is folded into deltas_, which goes to the tables
 * when it grows large and at commit, before the savepoint is released.
 */
#include "app/analytics/store/metric_sums/rows_change.h"

#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "app/analytics/store/metric_sums/sums_state.h"
#include "core/sqlite/record_params.h"
#include "core/sqlite/record_row.h"

namespace quillon::analytics {
namespace {

// The upsert of insert_normalized_metric, `value` the expression of the value it writes over a
// stored row's.
std::string upsert_sql(std::string_view value) {
  // A conflict updates the stored row in place, so its id stays the same, and replace relies on
  // that when it spares rows by id. In the SET expressions a bare column is the stored row's and
  // `excluded` the offered one's, so one expression can see both the old and the new value.
  return fmt::format(
      "INSERT INTO normalized_metrics (date, product_id, product_name, metric, value, unit, source)\n"
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)\n"
      "ON CONFLICT(date, product_id, metric) DO UPDATE SET\n"
      "product_name = excluded.product_name,\n"
      "value = {},\n"
      "unit = excluded.unit,\n"
      "source = excluded.source",
      value);
}

// While the sums are kept, an upsert tells the value it replaces through this function of the
// connection (value, new value, the row's id), which answers the new value.
constexpr std::string_view replaced_value_function = "quillon_replaced_value";

// Beyond these, what a change followed goes to the cells on the way.
constexpr std::size_t followed_days_limit = 4096;
// 131072 cells, compared with SumDeltas::size. It is looked at only after a fold, so deltas_ can
// pass it by what one fold adds.
constexpr std::size_t gathered_cells_limit = 1 << 17;

// The selection's condition and its parameters, the dates first; no value is spliced into the text.
struct Condition {
  std::string text;
  // Texts are bound as views, so what the selection points to must stay alive until the statement
  // ran.
  std::vector<sqlite::Param> params;
};

Condition condition_of(const MetricRowsSelection& selection) {
  Condition condition{"date >= ?1 AND date <= ?2", {selection.date_from, selection.date_to}};
  // Each parameter is appended before the text that names it, so params.size() is its number: the
  // product is ?3 and the source then ?4, but a source without a product is ?3.
  if (selection.product) {
    condition.params.emplace_back(*selection.product);
    condition.text += fmt::format(" AND product_id = ?{}", condition.params.size());
  }
  if (selection.source) {
    condition.params.emplace_back(*selection.source);
    condition.text += fmt::format(" AND source = ?{}", condition.params.size());
  }
  return condition;
}

}  // namespace

// The savepoint comes before anything is changed, so giving up a build under way is also undone
// when the change is not committed.
std::expected<MetricRowsChange, sqlite::Error> MetricRowsChange::begin(sqlite::Connection& connection) {
  auto savepoint = Savepoint::begin(connection);
  if (!savepoint) return std::unexpected(savepoint.error());
  auto state = read_sums_state(connection);
  if (!state) return std::unexpected(state.error());
  if (state->kept == SumsKept::building) {
    if (auto forgotten = forget_sums(connection); !forgotten) return std::unexpected(forgotten.error());
  }
  MetricRowsChange change(connection, std::move(*savepoint));
  // `state` was read before forget_sums, so it still says building after a build was given up;
  // that too ends here with a change that follows nothing.
  if (state->kept != SumsKept::yes) return change;
  auto columns = ChangedDays::columns_of(connection);
  if (!columns) return std::unexpected(columns.error());
  // Both are on the heap because the function below keeps their bare addresses, and these must
  // hold when the change itself is moved to the caller.
  change.days_ = std::make_unique<ChangedDays>(*columns);
  change.written_ = std::make_unique<WrittenRows>();
  // The arguments are the stored value, the new value and the row's id. The 1 it returns picks the
  // new value as the result, so the row gets what the plain upsert would write.
  auto replaced = sqlite::NotingFunction::create(
      connection, std::string(replaced_value_function), 3,
      [days = change.days_.get(), written = change.written_.get()](std::span<const sqlite::ValueView> values) {
        days->replaced(values[0]);
        if (written->gathering) written->ids.push_back(values[2].integer);
        return std::size_t{1};
      });
  if (!replaced) return std::unexpected(replaced.error());
  change.replaced_value_.emplace(std::move(*replaced));
  return change;
}

// Must follow what upserting or deleting announced, after a failure too: SQLite undoes a failed
// statement's own writes, so the values it told of must not reach the sums.
void MetricRowsChange::statement_ended(bool ran) {
  if (days_) days_->statement_ended(ran);
}

std::expected<void, sqlite::Error> MetricRowsChange::upsert(std::span<const market::NormalizedMetricRow> rows) {
  if (rows.empty()) return {};
  static const std::string plain_sql = upsert_sql("excluded.value");
  static const std::string noting_sql = upsert_sql(fmt::format("{}(value, excluded.value, id)", replaced_value_function));
  // The noting form names a function that exists on the connection only together with days_; the
  // plain form would replace values without days_ hearing of them.
  auto statement = connection_->prepare(days_ ? noting_sql : plain_sql);
  if (!statement) return std::unexpected(statement.error());
  std::expected<void, sqlite::Error> written;
  for (const auto& row : rows) {
    const auto params = sqlite::record_params(row);
    if (days_) days_->upserting(row.date, row.product_id, row.metric);
    // The function adds an id during run when the row replaces one, so the count tells an update
    // from an insert: with 5 ids before, an update makes it 6, while an insert leaves it at 5 and
    // last_insert_rowid gives the id.
    const std::size_t noted_before = written_ ? written_->ids.size() : 0;
    written = statement->bind(std::span<const sqlite::Param>(params));
    if (written) written = statement->run();
    if (written && days_) days_->came(row.value);
    // A row the function did not tell of was inserted.
    if (written && written_ && written_->gathering && written_->ids.size() == noted_before) {
      written_->ids.push_back(connection_->last_insert_rowid());
    }
    statement_ended(written.has_value());
    if (!written) break;
  }
  // Done after a failed row too, since the rows before it stay in the change and are followed. If
  // both fail, the fold's error is the one returned.
  if (auto folded = fold_when_large(); !folded) return folded;
  return written;
}

std::expected<std::int64_t, sqlite::Error> MetricRowsChange::erase(const MetricRowsSelection& selection) {
  return erase_days(selection, {});
}

std::expected<void, sqlite::Error> MetricRowsChange::replace(const MetricRowsSelection& selection,
                                                             std::span<const market::NormalizedMetricRow> rows) {
  // Empty `rows` must take the path that deletes first: there is nothing to spare, and
  // kept_day_holds_any would have no metrics to ask for.
  const auto in_place = [&]() -> std::expected<bool, sqlite::Error> {
    if (!days_ || selection.date_from != selection.date_to || rows.empty()) return false;
    return kept_day_holds_any(selection.date_from, rows);
  }();
  if (!in_place) return std::unexpected(in_place.error());
  if (!*in_place) {
    if (auto erased = erase(selection); !erased) return std::unexpected(erased.error());
    return upsert(rows);
  }
  written_->gathering = true;
  auto upserted = upsert(rows);
  written_->gathering = false;
  // Taken out and cleared before the error return below, so that a failed upsert leaves no ids to
  // the next replacement.
  const std::vector<std::int64_t> kept = std::move(written_->ids);
  written_->ids.clear();
  if (!upserted) return upserted;
  // If the day held ids 10, 11 and 12 and `rows` updated 10 and 12 and inserted 13, `kept` is 10,
  // 12, 13 and only 11 can go, if the selection covers it.
  if (auto erased = erase_days(selection, kept); !erased) return std::unexpected(erased.error());
  return {};
}

// Asks the table of day sums, which does not yet show what this change still has gathered. The
// answer decides only the order of work, as both orders leave the same rows.
std::expected<bool, sqlite::Error> MetricRowsChange::kept_day_holds_any(
    std::string_view date, std::span<const market::NormalizedMetricRow> rows) {
  std::vector<sqlite::Param> params{date};
  std::vector<std::string_view> metrics;
  std::string placeholders;
  for (const auto& row : rows) {
    // A metric that many products share gets one placeholder. The date is ?1, so the first metric
    // is ?2.
    if (std::ranges::find(metrics, row.metric) != metrics.end()) continue;
    metrics.push_back(row.metric);
    params.emplace_back(row.metric);
    placeholders += fmt::format("{}?{}", placeholders.empty() ? "" : ",", params.size());
  }
  auto held = connection_->query_one(
      fmt::format("SELECT count(*) FROM metric_day_sums WHERE date = ?1 AND metric IN ({})", placeholders),
      std::span<const sqlite::Param>(params),
      sqlite::first_column<std::int64_t>);
  if (!held) return std::unexpected(held.error());
  return *held > 0;
}

std::expected<std::int64_t, sqlite::Error> MetricRowsChange::erase_days(const MetricRowsSelection& selection,
                                                                        std::span<const std::int64_t> kept) {
  const auto erase_span = [&](const MetricRowsSelection& span) -> std::expected<std::int64_t, sqlite::Error> {
    Condition deleted = condition_of(span);
    std::string kept_list;  // bound as a view, so held until the statement ran
    // The ids travel as one JSON text, such as [10,12,13], so their number does not count against
    // SQLite's limit on parameters.
    if (!kept.empty()) {
      kept_list = fmt::format("[{}]", fmt::join(kept, ","));
      deleted.params.emplace_back(kept_list);
      deleted.text += fmt::format(" AND id NOT IN (SELECT value FROM json_each(?{}))", deleted.params.size());
    }
    const std::string sql = fmt::format("DELETE FROM normalized_metrics WHERE {}", deleted.text);
    const std::span<const sqlite::Param> params(deleted.params);
    if (!days_) return connection_->execute(sql, params);
    // The rows that go are told of as they go, by the hook: a function in the condition would have
    // the deletion keep a statement journal of every page.
    if (span.date_from == span.date_to) days_->deleting(span.date_from);
    // The watch is local to this lambda, so it is gone before statement_ended counts the rows, and
    // it hears of this deletion alone.
    const auto watched = [&]() -> std::expected<std::int64_t, sqlite::Error> {
      auto watch = sqlite::RowChangesWatch::begin(
          *connection_, "normalized_metrics", [days = days_.get()](const sqlite::RowChange& row) { days->told(row); });
      if (!watch) return std::unexpected(watch.error());
      return connection_->execute(sql, params);
    };
    auto count = watched();
    statement_ended(count.has_value());
    return count;
  };
  if (!days_ || selection.date_from == selection.date_to) {
    auto count = erase_span(selection);
    if (!count) return count;
    if (auto folded = fold_when_large(); !folded) return std::unexpected(folded.error());
    return count;
  }
  // Day by day, so that what a statement tells stays a day's rows.
  auto dates = connection_->query_rows("SELECT DISTINCT date FROM metric_day_sums WHERE date >= ?1 AND date <= ?2",
                                       {selection.date_from, selection.date_to}, sqlite::first_column<std::string>);
  if (!dates) return std::unexpected(dates.error());
  std::int64_t count = 0;
  for (const std::string& date : *dates) {
    // Product and source stay as selected and only the dates narrow. Equal dates are what makes
    // erase_span announce the day to days_.
    MetricRowsSelection day = selection;
    day.date_from = date;
    day.date_to = date;
    auto deleted = erase_span(day);
    if (!deleted) return deleted;
    count += *deleted;
    if (auto folded = fold_when_large(); !folded) return std::unexpected(folded.error());
  }
  return count;
}

// Needs days_, which both callers test first.
std::expected<void, sqlite::Error> MetricRowsChange::fold() { return days_->fold_into(*connection_, deltas_); }

// Works in two stages: 4096 followed entries are folded into deltas_, and only if that then holds
// enough cells is it written. Writing early is no commit, since the cells lie in the same
// savepoint as the rows.
std::expected<void, sqlite::Error> MetricRowsChange::fold_when_large() {
  if (!days_ || days_->size() < followed_days_limit) return {};
  if (auto folded = fold(); !folded) return folded;
  if (deltas_.size() < gathered_cells_limit) return {};
  return deltas_.write(*connection_);
}

std::expected<void, sqlite::Error> MetricRowsChange::commit() {
  if (days_) {
    // No upsert may follow, since its SQL names this function.
    replaced_value_.reset();
    // When a row could not be read, the gathered deltas are dropped and the sums marked as not
    // kept, but the rows still commit.
    if (!days_->readable()) {
      if (auto forgotten = forget_sums(*connection_); !forgotten) return forgotten;
    } else {
      if (auto folded = fold(); !folded) return folded;
      if (auto written = deltas_.write(*connection_); !written) return written;
    }
  }
  // Every error return above skips this, so rows and cells are rolled back together.
  return savepoint_.release();
}

}  // namespace quillon::analytics
