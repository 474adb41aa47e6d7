#pragma once
// The writer of the realization (finance) report table `financial_reports`, keyed by `rrd_id`.
//
// It comes in two forms: on the `Database`, taking its lock for the whole run, and on a connection
// whose lock the caller already holds (the profit-and-loss materialisation runs it inside its own
// transaction). It opens no transaction: the first failing row ends the batch with its error and
// the rows before it stay. Without a seller the rows take the `seller_id` column's default.

#include <expected>
#include <optional>
#include <span>

#include "app/analytics/financial_report_row.h"
#include "app/db/database.h"
#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"

namespace quillon::analytics {

// Inserts the 50 columns; a stored `rrd_id` takes only the new date, product, kind, quantity,
// amounts, fees and geography (19 columns) and keeps every other column as first stored.
std::expected<void, sqlite::Error> insert_financial_report_rows(sqlite::Connection& connection,
                                                                std::span<const FinancialReportRow> rows,
                                                                std::optional<std::int64_t> seller_id = std::nullopt);
std::expected<void, sqlite::Error> insert_financial_report_rows(db::Database& database,
                                                                std::span<const FinancialReportRow> rows,
                                                                std::optional<std::int64_t> seller_id = std::nullopt);

}  // namespace quillon::analytics
