#pragma once
// The profit-and-loss materialisation: the main realization report of [date_from, date_to] turned
// into 30 metric rows per day × product record (source "fin_report"), plus the account-level rows
// (product 0) of the advertising spend and storage cost of a day that no product of that day
// carries. The materialisation and both synchronisations call it after finance data changed.
//
// It holds the database lock from the first read to the commit. The write is one step: the
// "fin_report" rows of the range are deleted and the new rows upserted, so a row the run no longer
// produces does not linger; a failing statement rolls the whole write back and the old rows stay.
// Inside that step the days are read, built and written one at a time (pnl_aggregate.h), so memory
// stays bounded over a span of years; the recompute after a change of cost prices
// (pnl_steps.h) builds its days the same way.
// Rows of other sources are kept, except where a new row takes their key. The connection form runs
// inside a caller's transaction as well (a savepoint). Failures are the database error.

#include <cstddef>
#include <expected>
#include <span>
#include <string_view>
#include <vector>

#include "app/analytics/pnl/pnl_aggregate.h"
#include "app/analytics/pnl/pnl_tax.h"
#include "app/db/database.h"
#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"
#include "market/records/normalized_metric_row.h"

namespace quillon::analytics {

using market::NormalizedMetricRow;

// The 30 rows of each record in record order, then the account-level advertising rows, then the
// account-level storage rows. Pure: the records, lookups and tax are read beforehand.
std::vector<NormalizedMetricRow> build_pnl_metric_rows(std::span<const PnlSourceRow> records,
                                                       const PnlLookups& lookups, const PnlTax& tax);

// One day's records and their rows (those of build_pnl_metric_rows).
struct PnlDayRows {
  std::vector<PnlSourceRow> records;
  std::vector<NormalizedMetricRow> rows;
};

// Reads the records and lookups of `day` into `lookups` (whose cost history is the caller's),
// feeds the records to the tax and builds their rows; a day without records gives none. On a
// connection whose lock the caller holds.
std::expected<PnlDayRows, sqlite::Error> build_pnl_day(sqlite::Connection& connection, std::string_view day,
                                                       PnlLookups& lookups, PnlTax& tax);

// Reads, builds and writes, then prints "📊 [FinAgg] Агрегировано {n} метрик из financial_reports
// за {from} — {to}" (the noun in the form n asks) on standard output; returns the number of rows written.
std::expected<std::size_t, sqlite::Error> materialize_pnl_metrics(sqlite::Connection& connection,
                                                                  std::string_view date_from,
                                                                  std::string_view date_to);
std::expected<std::size_t, sqlite::Error> materialize_pnl_metrics(db::Database& database,
                                                                  std::string_view date_from,
                                                                  std::string_view date_to);

}  // namespace quillon::analytics
