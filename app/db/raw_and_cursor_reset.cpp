/*
 * Empties the raw store, then resets the cursors, and turns each failure into a text for the
 * caller.
 */
#include "app/db/raw_and_cursor_reset.h"

#include "vault/migrations/sync_cursors.h"

namespace quillon::db {

std::expected<RawAndCursorReset, std::string> reset_raw_store_and_cursors(Database& database,
                                                                          const std::filesystem::path& vault_root) {
  using Reset = std::expected<RawAndCursorReset, std::string>;
  // Two results are nested: the outer one fails only when with_connection itself does, the inner
  // one carries the worded failure of a step, so the two kinds stay apart.
  auto held = database.with_connection([&](sqlite::Connection& connection) -> std::expected<Reset, sqlite::Error> {
    auto raw = vault::clear_raw_store(connection, vault_root);
    if (!raw) return Reset(std::unexpect, "Ошибка очистки raw_layer: " + raw.error().message());
    auto cursors = vault::reset_sync_cursors(connection);
    if (!cursors) return Reset(std::unexpect, "Ошибка сброса sync_cursors: " + cursors.error().message());
    return Reset(RawAndCursorReset{*raw, *cursors});
  });
  if (!held) return std::unexpected(std::move(held.error().message));
  return std::move(*held);
}

}  // namespace quillon::db
