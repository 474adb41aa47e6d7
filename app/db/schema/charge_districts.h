#pragma once
// Each logistics charge of the main report keeps the buyer's district of its order (the order of
// the same non-empty srid in `orders_geo`, NULL when there is none or its district is empty) in
// `financial_reports.order_district`, so that a period's overspend reads its charges from one
// range of an index without their orders. Triggers keep it whatever writes either table: a charge
// written takes its order's district, an order written, changed or deleted gives its charges theirs
// anew. A vault of an earlier version has it filled once by its migration.

#include <expected>

#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"

namespace quillon::db::schema {

// Creates the triggers and the index of the charges by srid they update through, where missing. A
// failure fails the open: without the triggers the kept districts would go stale.
std::expected<void, sqlite::Error> keep_charge_districts(sqlite::Connection& connection);

}  // namespace quillon::db::schema
