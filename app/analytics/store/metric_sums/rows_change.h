#pragma once
// Rows of `normalized_metrics` written and deleted together with their kept sums
// (app/db/schema/metric_sums_tables.h). Every writer of the table writes through a change;
// insert_normalized_metric takes one per batch.
//
// A change holds one savepoint. Its rows are written as they come, and the cells of what they
// changed are added when it commits. So rows and sums commit together or not at all.
//
// What changed is followed per product-day (metric_sums/changed_days.h). The statements tell the
// values of the rows they replace and delete as they run. An upsert also tells the ids of the rows
// it replaces, which a day written in place keeps. Where one metric of a weighted mean's pair
// changed, the other is read. A large change hands what it followed to the cells on the way, so
// memory stays bounded.
//
// While the sums are not kept (sums_state.h), a change writes the rows alone. A build under way is
// given up, since the change would leave it behind. A change that meets a row it cannot read (a
// value that is no number, written past it) leaves the sums not kept. The next start builds them.
//
// The caller holds the connection's lock for the change's whole life. The change runs inside the
// caller's transaction or as its own, and no other change runs on the connection meanwhile.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "app/analytics/store/metric_sums/changed_days.h"
#include "app/analytics/store/metric_sums/sum_deltas.h"
#include "app/analytics/store/savepoint.h"
#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"
#include "core/sqlite/noting_function.h"
#include "core/sqlite/row_changes.h"
#include "market/records/normalized_metric_row.h"

namespace quillon::analytics {

// The rows dated date_from to date_to (both included, compared as text), of one product and one
// source when given.
struct MetricRowsSelection {
  std::string_view date_from;
  std::string_view date_to;
  std::optional<std::int64_t> product;
  std::optional<std::string_view> source;
};

class MetricRowsChange {
 public:
  static std::expected<MetricRowsChange, sqlite::Error> begin(sqlite::Connection& connection);

  // Upserts on (date, product_id, metric) in list order, as insert_normalized_metric does; the first
  // failing row ends the call with its error, and the rows before it stay in the change.
  std::expected<void, sqlite::Error> upsert(std::span<const market::NormalizedMetricRow> rows);

  // Deletes the selected rows; answers how many went.
  std::expected<std::int64_t, sqlite::Error> erase(const MetricRowsSelection& selection);

  // The selected rows in place of what they had: leaves what erase then upsert leave. While the
  // sums are kept and the selection is one day, `rows` are upserted first and then the selected rows
  // they did not write are deleted, so that a day written again keeps its rows where they are
  // instead of taking them all out and putting them back.
  std::expected<void, sqlite::Error> replace(const MetricRowsSelection& selection,
                                             std::span<const market::NormalizedMetricRow> rows);

  // Adds the cells of what changed and releases the savepoint. A change that is not committed rolls
  // back with its rows.
  std::expected<void, sqlite::Error> commit();

 private:
  MetricRowsChange(sqlite::Connection& connection, Savepoint savepoint) : connection_(&connection), savepoint_(std::move(savepoint)) {}

  // The ids of the rows a replacement's upsert wrote, gathered while it runs.
  struct WrittenRows {
    bool gathering = false;
    std::vector<std::int64_t> ids;
  };

  // Counts what the statement told of its rows when it ran (ran true), or forgets it.
  void statement_ended(bool ran);
  // Whether the kept sums count a row of `date` of any metric of `rows`: where none is, a day's rows
  // are all new, and deleting first costs less than the pass that finds what the upsert left.
  std::expected<bool, sqlite::Error> kept_day_holds_any(std::string_view date,
                                                        std::span<const market::NormalizedMetricRow> rows);
  // Deletes the selected rows of one day or more, those of `kept` (ids) left out.
  std::expected<std::int64_t, sqlite::Error> erase_days(const MetricRowsSelection& selection,
                                                        std::span<const std::int64_t> kept);
  // Hands what the followed product-days changed to the cells and forgets them.
  std::expected<void, sqlite::Error> fold();
  std::expected<void, sqlite::Error> fold_when_large();

  sqlite::Connection* connection_;
  Savepoint savepoint_;
  // Only while the sums are kept: the days the statements tell of, an upsert through the function
  // until the change commits.
  std::unique_ptr<ChangedDays> days_;
  std::optional<sqlite::NotingFunction> replaced_value_;
  std::unique_ptr<WrittenRows> written_;
  SumDeltas deltas_;
};

}  // namespace quillon::analytics
