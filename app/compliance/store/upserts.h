#pragma once
// Writing batches of rows into the five compliance tables. Each upsert prepares its statement once
// and runs it per row in order, without a transaction of its own: at the first failing row it
// returns that error (the database error unchanged) and the rows before it stay written. An empty
// batch returns 0 without taking the lock or touching the database.
//
// Each comes in two forms with the same statements: one taking the `Database`, which holds its lock
// for the whole batch (a poisoned lock answers "db mutex poisoned"), and one taking the connection
// of a caller that already holds the lock, such as the materialisation inside its own transaction.
//
// `wb_penalties` and `wb_warehouse_measurements` are keyed by the marketplace's `dim_id`: a stored
// row takes every new value, NULLs and `seller_id` included, except `raw_ref_sha`, which keeps the
// stored value when the new one is NULL; every row written counts 1. The other three tables have
// no key of the marketplace's: a row that matches a stored one on the table's unique rule, NULLs
// comparing equal, is skipped and counts 0, leaving the stored row as it was.

#include <cstdint>
#include <expected>
#include <span>

#include "app/compliance/store/rows.h"
#include "app/db/database.h"
#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"

namespace quillon::compliance {

using UpsertCount = std::expected<std::uint64_t, sqlite::Error>;

UpsertCount upsert_wb_penalties(db::Database& database, std::span<const WbPenaltyRow> rows);
UpsertCount upsert_wb_penalties(sqlite::Connection& connection, std::span<const WbPenaltyRow> rows);

UpsertCount upsert_wb_warehouse_measurements(db::Database& database, std::span<const WbWarehouseMeasurementRow> rows);
UpsertCount upsert_wb_warehouse_measurements(sqlite::Connection& connection,
                                             std::span<const WbWarehouseMeasurementRow> rows);

UpsertCount upsert_wb_deductions(db::Database& database, std::span<const WbDeductionRow> rows);
UpsertCount upsert_wb_deductions(sqlite::Connection& connection, std::span<const WbDeductionRow> rows);

UpsertCount upsert_wb_goods_labeling(db::Database& database, std::span<const WbGoodsLabelingRow> rows);
UpsertCount upsert_wb_goods_labeling(sqlite::Connection& connection, std::span<const WbGoodsLabelingRow> rows);

UpsertCount upsert_wb_antifraud_orders(db::Database& database, std::span<const WbAntifraudOrderRow> rows);
UpsertCount upsert_wb_antifraud_orders(sqlite::Connection& connection, std::span<const WbAntifraudOrderRow> rows);

}  // namespace quillon::compliance
