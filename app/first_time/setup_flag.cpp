/*
 * Reads and writes the flag through one shared key, so the check and both ways of storing agree on
 * the same entry.
 */
#include "app/first_time/setup_flag.h"

#include "app/vault_commands/live_connection.h"
#include "vault/meta.h"

namespace quillon::app {
namespace {

constexpr std::string_view setup_flag_key = "first_time_completed";

}  // namespace

std::expected<bool, std::string> setup_is_pending(db::Database& database) {
  auto stored = with_live_connection(database, [](sqlite::Connection& connection) {
    return vault::meta_get(connection, setup_flag_key);
  });
  if (!stored) return std::unexpected(std::move(stored.error()));
  // The comparison is exact: "TRUE" or "1" still leaves setup pending.
  return *stored != "true";
}

std::expected<void, std::string> mark_setup_done(db::Database& database) {
  // Both ways of storing end in `write_setup_done`; this one only supplies the live connection.
  return with_live_connection(database, write_setup_done);
}

std::expected<void, vault::VaultError> write_setup_done(sqlite::Connection& connection) {
  return vault::meta_set(connection, setup_flag_key, "true");
}

}  // namespace quillon::app
