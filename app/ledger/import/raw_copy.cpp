/*
 * Stores one imported file's bytes and keeps two kinds of failure apart: the put's own error
 * becomes a console line inside the callback, while an error from `with_connection` itself goes
 * back to the caller.
 */
#include "app/ledger/import/raw_copy.h"

#include "app/db/database.h"
#include "core/console.h"
#include "vault/raw_store/raw_store.h"

namespace quillon::ledger {

std::expected<std::optional<std::string>, std::string> keep_raw_copy(app::AppState& state, const RawCopy& copy,
                                                                     std::string_view body,
                                                                     std::string_view warning) {
  std::optional<std::string> key;
  auto held = state.db->with_connection([&](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
    auto entry = vault::raw_store::put(connection, state.vault_root, copy.endpoint, std::nullopt, copy.params_json, 1,
                                       body, copy.content_type);
    if (entry) {
      key = std::move(entry->sha256);
    } else {
      console::err_line(std::string(warning) + entry.error().message());
    }
    // Success even after a failed put, so `held` can only carry the connection's failure; `key`
    // then simply stays empty.
    return {};
  });
  if (!held) return std::unexpected(std::move(held.error().message));
  return key;
}

}  // namespace quillon::ledger
