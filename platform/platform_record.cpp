/*
 * Builds one JSON object per call as text and appends it to the file that the environment names.
 * The variable is read anew at each call, and an empty value counts as unset.
 */
#include "platform/platform_record.h"

#include "platform/json_text.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace quillon::platform {

std::optional<std::filesystem::path> platform_record_file() {
  const char* value = std::getenv(platform_record_variable);
  if (!value || !*value) return std::nullopt;
  return std::filesystem::path(value);
}

std::expected<void, std::string> append_platform_record(
    const std::filesystem::path& file, std::string_view call,
    const std::vector<std::pair<std::string_view, std::string_view>>& fields) {
  // For the call "open_url" with the field url = "a", the line becomes
  // {"call":"open_url","url":"a"}. Fields keep the order in which they were given.
  std::string line = "{\"call\":";
  append_json_string(line, call);
  for (const auto& [key, value] : fields) {
    line += ',';
    append_json_string(line, key);
    line += ':';
    append_json_string(line, value);
  }
  line += "}\n";
  // O_APPEND and one write: lines of concurrent calls never interleave.
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return std::unexpected(fmt::format("cannot open {}: {}", file.string(), std::strerror(errno)));
  const ssize_t written = write(fd, line.data(), line.size());
  // Kept before close(), which may overwrite errno.
  const int write_error = errno;
  close(fd);
  if (written != static_cast<ssize_t>(line.size())) {
    return std::unexpected(fmt::format("cannot write {}: {}", file.string(), std::strerror(write_error)));
  }
  return {};
}

}  // namespace quillon::platform
