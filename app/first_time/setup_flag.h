#pragma once
// The first-time setup flag, "first_time_completed" in the open vault's `_meta`: setup counts as
// done only when it holds exactly "true".

#include <expected>
#include <string>

#include "app/db/database.h"

namespace quillon::app {

// True while setup is pending. Fails with "db mutex poisoned" or the vault error's text.
std::expected<bool, std::string> setup_is_pending(db::Database& database);

// Stores "true".
std::expected<void, std::string> mark_setup_done(db::Database& database);

}  // namespace quillon::app
