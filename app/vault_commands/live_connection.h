#pragma once
// Vault work on the shared connection, for the commands that lock the Database themselves: the
// lock's refusal ("db mutex poisoned") or the vault error's display text becomes the command's one
// error text, and nothing runs when the lock is refused.

#include <expected>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "app/db/database.h"
#include "app/vault_commands/vault_error_text.h"

namespace quillon::app {

// `work(connection)` returns std::expected<T, vault::VaultError>; T may be void.
template <class Work>
auto with_live_connection(db::Database& database, Work&& work)
    -> std::expected<typename std::invoke_result_t<Work&, sqlite::Connection&>::value_type, std::string> {
  std::optional<std::invoke_result_t<Work&, sqlite::Connection&>> outcome;
  auto held = database.with_connection([&](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
    outcome.emplace(work(connection));
    return {};
  });
  if (!held) return std::unexpected(std::move(held.error().message));
  return with_vault_error_text(std::move(*outcome));
}

}  // namespace quillon::app
