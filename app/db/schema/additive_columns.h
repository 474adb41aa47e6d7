#pragma once
// Columns that files of earlier releases lack, added at every open. On a file that has a column
// its statement fails with "duplicate column name", the normal outcome, which stays silent; any
// other failure is reported on standard error with a "[db] " line, and the set-up goes on.

#include <span>
#include <string_view>

#include "core/sqlite/connection.h"

namespace quillon::db::schema {

extern const std::span<const std::string_view> chart_events_columns;
// In this order: product_attributes.date, dds_transactions.to_account_id,
// product_attributes.wb_supply_id, the three buyer-geography columns of financial_reports, then
// sync_log.passes.
extern const std::span<const std::string_view> later_columns;

void add_columns(sqlite::Connection& connection, std::span<const std::string_view> statements);

}  // namespace quillon::db::schema
