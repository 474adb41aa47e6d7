#include "platform/system/process_info.h"

#include <cerrno>
#include <limits>

#include <signal.h>
#include <unistd.h>

#include "core/text/utf8.h"

namespace quillon::platform {

std::uint32_t current_process_id() { return static_cast<std::uint32_t>(::getpid()); }

bool is_process_alive(std::uint32_t pid) {
  // kill() reads 0 and negative ids as process groups, so they must never reach it.
  if (pid == 0 || pid > static_cast<std::uint32_t>(std::numeric_limits<pid_t>::max())) return false;
  if (::kill(static_cast<pid_t>(pid), 0) == 0) return true;
  return errno == EPERM;  // it exists but belongs to someone else
}

std::string current_host_name() {
  char name[HOST_NAME_MAX + 1] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return "unknown";
  const std::string host{name};
  if (!text::is_valid_utf8(host)) return "unknown";
  return host;
}

}  // namespace quillon::platform
