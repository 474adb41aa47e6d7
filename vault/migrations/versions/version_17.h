#pragma once
// Schema version 17: each logistics charge of the main report keeps the buyer's district of its
// order in `financial_reports.order_district` (kept from then on by the database core's triggers,
// app/db/schema/charge_districts.h). The column is added where missing and filled once from the
// orders of the charges' srids; the index of the charges by day is dropped, to be made again at the
// open with the district among its columns, and so is that of the orders' routes by day, to be made
// again without the srid no read takes from it now. A file without both tables is left as it is.

#include <expected>

#include "core/sqlite/connection.h"
#include "vault/vault_error.h"

namespace quillon::vault {

std::expected<void, VaultError> migrate_v17(sqlite::Connection& connection);

}  // namespace quillon::vault
