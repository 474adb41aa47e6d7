#include "platform/opener.h"

#include "platform/platform_record.h"
#include "platform/process.h"

namespace quillon::platform {

std::expected<void, std::string> open_url(const std::string& url) {
  if (auto record = platform_record_file()) return append_platform_record(*record, "open_url", {{"url", url}});
  return start_program({"xdg-open", url});
}

}  // namespace quillon::platform
