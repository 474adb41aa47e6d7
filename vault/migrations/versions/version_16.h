#pragma once
// Schema version 16: the rows of `stocks_sizes_offices` say which record of a size and office they
// are (`row_kind`, part of the unique key), so that a real size or office numbered 0 no longer
// collides with the rows of the product as a whole (chrt_id 0) and of a size's summary (office_id
// 0). A table that has the column already (a new vault, whose schema has it) is left as it is; an
// older one is rebuilt with its rows, the kind of each told by the names those rows carry.

#include <expected>

#include "core/sqlite/connection.h"
#include "vault/vault_error.h"

namespace quillon::vault {

std::expected<void, VaultError> migrate_v16(sqlite::Connection& connection);

}  // namespace quillon::vault
