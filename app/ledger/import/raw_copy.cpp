#include "app/ledger/import/raw_copy.h"

#include "app/db/database.h"

namespace quillon::ledger {

// Interim until the raw store lands on this branch: the lock is taken as the put will take it.
std::expected<std::optional<std::string>, std::string> keep_raw_copy(app::AppState& state, const RawCopy&,
                                                                     std::string_view, std::string_view) {
  auto held = state.db->with_connection([](sqlite::Connection&) -> std::expected<void, sqlite::Error> { return {}; });
  if (!held) return std::unexpected(std::move(held.error().message));
  return std::nullopt;
}

}  // namespace quillon::ledger
