#include "platform/notifications.h"

#include "platform/platform_record.h"
#include "platform/process.h"

namespace quillon::platform {

bool can_show_notifications() { return platform_record_file().has_value() || is_on_path("notify-send"); }

std::expected<void, std::string> show_notification(const std::string& title, const std::string& body) {
  if (auto record = platform_record_file()) {
    return append_platform_record(*record, "notify", {{"title", title}, {"body", body}});
  }
  // "--" keeps a title that begins with "-" from being read as an option.
  return start_program({"notify-send", "--", title, body});
}

}  // namespace quillon::platform
