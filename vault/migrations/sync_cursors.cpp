/*
 * Puts the sync cursors back to the state in which version 4 seeds them, without deleting a row.
 */
#include "vault/migrations/sync_cursors.h"

#include "vault/vault_queries.h"

namespace quillon::vault {

std::expected<std::int64_t, VaultError> reset_sync_cursors(sqlite::Connection& connection) {
  // Having no WHERE, the UPDATE also counts rows that were NULL already: with just the six seeded
  // rows it changes 6 each time.
  return execute_statement(connection,
                           "UPDATE sync_cursors SET\n"
                           "            last_success_date = NULL,\n"
                           "            last_cursor_token = NULL,\n"
                           "            last_attempt_at   = NULL,\n"
                           "            last_error        = NULL");
}

}  // namespace quillon::vault
