#pragma once
// Which rows of a vault's database are the seller's data, as the import's emptiness check sees
// them: every row but those a new vault's schema set-up and migrations seed, left as they were.
//
// The seeds are not listed here (the schema set-up lives above the vault layer): the caller hands
// over a database that holds exactly what they put in, and a row counts as seeded when that
// database holds a row of the same table with the same values. The columns that only stamp when a
// row was written (`created_at`, `updated_at`, `synced_at`) are left out of the comparison, since a
// seed's stamp is the moment its vault was made; any other difference (an edited rule, a cursor
// that a sync moved) makes the row the seller's. `metrics_help` never counts: its rows are help
// texts, whatever they say.

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <string>

#include "core/sqlite/connection.h"
#include "vault/vault_error.h"

namespace quillon::vault {

// Opens a database holding what a new vault's seeds put in.
using SeededDatabase = std::function<std::expected<sqlite::Connection, VaultError>()>;

// The tables of `live` (SQLite's own and `_meta` aside) that hold rows `seeded` lacks, with how
// many; a table in `seeded` holds one seed per equal row. Failures are SQLite errors.
std::expected<std::map<std::string, std::uint64_t>, VaultError> count_data_rows(sqlite::Connection& live,
                                                                               sqlite::Connection& seeded);

}  // namespace quillon::vault
