#pragma once
// The alert feed's commands, all for seller 1. A storage error answers the command's name,
// " failed: " and the database error's text.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "app/db/notifications.h"
#include "app/state/app_state.h"

namespace quillon::app {

// `limit` absent gives 50, held to 1..500; `offset` absent or below 1 gives 0.
std::expected<std::vector<db::NotificationRow>, std::string> notifications_list(bool unread_only,
                                                                               std::optional<std::int64_t> limit,
                                                                               std::optional<std::int64_t> offset,
                                                                               AppState& state);
std::expected<std::int64_t, std::string> notifications_unread_count(AppState& state);
// Stamp the notifications with the current UTC time and answer how many changed (0 for an empty
// list, without touching the database).
std::expected<std::int64_t, std::string> notifications_mark_read(std::vector<std::int64_t> ids, AppState& state);
std::expected<std::int64_t, std::string> notifications_dismiss(std::vector<std::int64_t> ids, AppState& state);

}  // namespace quillon::app
