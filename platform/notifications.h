#pragma once
// Desktop notifications through `notify-send`, or recorded when QUILLON_PLATFORM_RECORD is set.

#include <expected>
#include <string>

namespace quillon::platform {

// True when the recorder is on or `notify-send` can be started.
bool can_show_notifications();

std::expected<void, std::string> show_notification(const std::string& title, const std::string& body);

}  // namespace quillon::platform
