#pragma once
// The command `refresh_skus`: the seller's products from the stocks report of UTC yesterday into
// `known_skus`, one row per product in answer order (a later duplicate wins), all with the same UTC
// `updated_at`; a product without its nmID gives none, and a warning line counts them. Rows are only
// added or updated, never deleted; the first failing row stops the write and the rows before it
// stay. It does not touch `is_syncing` or the cancel flag; it is refused while the cabinet wipe
// works (app/state/cabinet_write_guard.h).

#include <cstdint>
#include <expected>
#include <string>

#include "app/state/app_state.h"
#include "platform/webview/app_handle.h"

namespace quillon::sync {

// The number of rows written.
std::expected<std::uint64_t, std::string> refresh_skus(app::AppState& state, const webview::AppHandle& app);

}  // namespace quillon::sync
