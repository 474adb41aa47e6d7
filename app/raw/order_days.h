#pragma once
// An order day's `orders` rows are the sales of that day among every stored report line, whichever
// run brought them: a run that wrote report lines rewrites each order day of their sales from
// `financial_reports`, whose lines are unique by `rrd_id`, so that daily runs, one run over the same
// days and a rebuild leave the same rows. The rows are those of map_sales_to_orders_by_date over
// the stored lines, in storage order; a line stored again keeps the order columns it was first
// stored with (insert_financial_report_rows).

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/analytics/financial_report_row.h"
#include "app/db/database.h"
#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"

namespace quillon::raw {

// The order days of the sale lines among `lines`.
std::set<std::string> sale_order_days(std::span<const analytics::FinancialReportRow> lines);

// Replaces the `orders` rows of `day` with the stored sale lines of that order day, all or nothing,
// and answers the number of rows written. With a seller only its lines are read and only its rows
// replaced; without one every seller's, and the rows take the column's default seller, as
// replace_orders_for_date does. The caller holds the lock.
std::expected<std::size_t, sqlite::Error> rewrite_order_day(sqlite::Connection& connection, std::string_view day,
                                                            std::optional<std::int64_t> seller_id = std::nullopt);

// The statement rewrite_order_day reads a day's stored sales with, ?1 the day and, for one
// seller, ?2 the seller (for its query plan's test).
std::string stored_sales_sql(bool of_one_seller);

struct RewrittenOrderDays {
  std::size_t rows = 0;                                    // over the days rewritten
  std::vector<std::pair<std::string, std::string>> failed;  // each failed day with the database's message
};

// Rewrites every day of `days` under one hold of the lock, each day on its own: a failed day keeps
// its rows and the others go on.
RewrittenOrderDays rewrite_order_days(db::Database& database, const std::set<std::string>& days);

}  // namespace quillon::raw
