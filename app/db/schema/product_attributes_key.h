#pragma once
// Brings `product_attributes` to its current unique key (nm_id, attribute_key, date, wb_supply_id).
// A table that already has it only gets its two indexes; an older one is rebuilt once, in one
// transaction that is rolled back whole if any statement fails. Failures are not reported: the
// rebuild is tried again at the next open.

#include "core/sqlite/connection.h"

namespace quillon::db::schema {

void ensure_product_attributes_key(sqlite::Connection& connection);

}  // namespace quillon::db::schema
