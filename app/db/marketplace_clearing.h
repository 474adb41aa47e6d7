#pragma once
// Emptying every table a synchronisation writes (`clear_database` without a period) a table at a
// time, each step one transaction on a connection of its own to the vault's file: the
// application's connection stays free (its reads see each table as it was until its step commits,
// then empty), and its writes wait for a step's end. The sync log goes first (every day of the rest
// is then owed to a synchronisation, so that a clearing cut short leaves nothing that the next run
// would take as fetched), then normalized_metrics (with the sums kept of it, kept again of the
// empty table), orders, orders_geo, financial_reports (with its kept sales), campaign_stats,
// stocks_products, stocks_sizes_offices, analytics, supplies, plan_values and known_skus. A
// failure ends the clearing with the tables before it empty and its own as it was. A database held
// in memory is cleared on the shared connection, a step under each hold of the lock. Product
// attributes, chart events and the ledger stay.

#include <cstdint>
#include <expected>
#include <functional>
#include <string_view>

#include "app/db/database.h"
#include "core/sqlite/error.h"

namespace quillon::db {

// Told before each table and after it: the table (its place from 1 among `tables`) and, after it,
// its rows deleted.
struct ClearingStep {
  std::string_view table;
  std::int64_t table_number = 0;
  std::int64_t tables = 0;
  std::int64_t rows_deleted = 0;
};
using ClearingProgress = std::function<void(const ClearingStep&)>;

std::expected<void, sqlite::Error> clear_marketplace_data(Database& database, const ClearingProgress& progress = {});

}  // namespace quillon::db
