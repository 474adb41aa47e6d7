/*
 * Moves older stock rows out of the period "selected" and records the vault as done, in one
 * transaction. For each metric it first deletes the old rows that have a newer twin, then changes
 * the period of the rest; both statements share one condition and one parameter list. The order of
 * the metrics matters, because the condition looks for StocksMp rows, which the last pass itself
 * moves away.
 */
#include "app/startup/stock_report_rows.h"

#include <string>
#include <utility>

#include <fmt/format.h>

#include "app/startup/done_marks.h"
#include "core/sqlite/connection.h"
#include "core/sqlite/transaction.h"
#include "market/records/analytics_data.h"
#include "market/wb/transform/stock_analytics.h"

namespace quillon::app {
namespace {

using market::AnalyticsMetric;

// An older row of metric ?1: under "selected" with the StocksMp ?2 of its fetch day, business day
// and product beside it. ?3 is the stock report's period.
constexpr std::string_view older_stock_row =
    "analytics.period = 'selected' AND analytics.metric = ?1 AND EXISTS (SELECT 1 FROM analytics s "
    "WHERE s.date = analytics.date AND s.business_date = analytics.business_date "
    "AND s.nm_id = analytics.nm_id AND s.period = 'selected' AND s.metric = ?2)";

// Picks the older rows whose metric also stands under ?3 for the same fetch day, business day and
// product. In the StocksMp pass ?1 equals ?2, so a row meets the shared condition by itself.
const std::string& remove_stored_twice_sql() {
  static const std::string sql = fmt::format(
      "DELETE FROM analytics WHERE {} AND EXISTS (SELECT 1 FROM analytics n WHERE n.date = analytics.date "
      "AND n.business_date = analytics.business_date AND n.nm_id = analytics.nm_id AND n.period = ?3 "
      "AND n.metric = analytics.metric)",
      older_stock_row);
  return sql;
}

const std::string& relabel_sql() {
  static const std::string sql = fmt::format("UPDATE analytics SET period = ?3 WHERE {}", older_stock_row);
  return sql;
}

// StocksMp comes last: its rows under "selected" tell the others.
constexpr AnalyticsMetric relabelled_metrics[] = {AnalyticsMetric::OrderCount, AnalyticsMetric::BuyoutCount,
                                                  AnalyticsMetric::StocksMp};

// Say one product's day has OrderCount and StocksMp under "selected", and OrderCount also under
// ?3. The OrderCount pass deletes one row and moves none, the StocksMp pass deletes none and moves
// one, so both counts end at 1.
std::expected<void, sqlite::Error> relabel_metric(sqlite::Connection& connection, AnalyticsMetric metric,
                                                  StockReportRelabel& relabel) {
  // The positions are the ?1, ?2 and ?3 of both statements.
  const sqlite::Param params[] = {market::analytics_metric_name(metric),
                                  market::analytics_metric_name(AnalyticsMetric::StocksMp),
                                  market::stock_report_period};
  // Has to precede the update, which would otherwise put a second row of the same metric beside
  // the newer one.
  auto removed = connection.execute(remove_stored_twice_sql(), sqlite::Params(params));
  if (!removed) return std::unexpected(std::move(removed.error()));
  relabel.duplicates_removed += *removed;
  auto moved = connection.execute(relabel_sql(), sqlite::Params(params));
  if (!moved) return std::unexpected(std::move(moved.error()));
  relabel.relabelled += *moved;
  return {};
}

std::expected<std::optional<StockReportRelabel>, sqlite::Error> relabel_on(sqlite::Connection& connection) {
  auto transaction = sqlite::Transaction::begin_deferred(connection);
  if (!transaction) return std::unexpected(std::move(transaction.error()));
  // Read inside the transaction that later writes the key; a vault already done leaves here with
  // nothing changed.
  const auto done = is_marked_done(connection, stock_report_rows_relabelled_key);
  if (!done) return std::unexpected(done.error());
  if (*done) return std::nullopt;

  StockReportRelabel relabel;
  for (const AnalyticsMetric metric : relabelled_metrics) {
    if (auto relabelled = relabel_metric(connection, metric, relabel); !relabelled) {
      return std::unexpected(std::move(relabelled.error()));
    }
  }
  if (auto marked = mark_done(connection, stock_report_rows_relabelled_key); !marked) {
    return std::unexpected(std::move(marked.error()));
  }
  if (auto committed = transaction->commit(); !committed) return std::unexpected(std::move(committed.error()));
  return relabel;
}

}  // namespace

std::expected<std::optional<StockReportRelabel>, sqlite::Error> relabel_stock_report_rows(db::Database& database) {
  return database.with_connection(relabel_on);
}

}  // namespace quillon::app
