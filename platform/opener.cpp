/*
 * Hands a URL or a file path to `xdg-open`, or to the recorder when that is on.
 */
#include "platform/opener.h"

#include "platform/platform_record.h"
#include "platform/process.h"

namespace quillon::platform {

std::expected<void, std::string> open_url(const std::string& url) {
  if (auto record = platform_record_file()) return append_platform_record(*record, "open_url", {{"url", url}});
  return start_program({"xdg-open", url});
}

std::expected<void, std::string> open_path(const std::filesystem::path& path) {
  std::error_code cause;
  const std::filesystem::path absolute = std::filesystem::absolute(path, cause);
  if (cause) return std::unexpected(cause.message());
  // `exists` answers false without an error for a plain missing file, so that reason is supplied
  // here. The recorder comes after this check, so a recorded run refuses a missing file too.
  if (!std::filesystem::exists(absolute, cause)) {
    return std::unexpected((cause ? cause : std::make_error_code(std::errc::no_such_file_or_directory)).message());
  }
  if (auto record = platform_record_file()) {
    return append_platform_record(*record, "open_path", {{"path", absolute.native()}});
  }
  return start_program({"xdg-open", absolute.native()});
}

}  // namespace quillon::platform
