/*
 * Sends each line either to the innermost live capture or to the process's stdout or stderr, with
 * one mutex held throughout. Captures form a stack linked through previous_.
 */
#include "core/console.h"

#include <cstdio>
#include <mutex>

namespace quillon::console {
namespace {

// Guards the capture pointer and both streams, so that a line is one uninterrupted write.
std::mutex console_mutex;
Capture* active_capture = nullptr;

}  // namespace

void write_line(Stream stream, std::string_view text) {
  const std::lock_guard lock{console_mutex};
  if (active_capture != nullptr) {
    auto& lines = stream == Stream::out ? active_capture->out_ : active_capture->err_;
    lines.emplace_back(text);
    return;
  }
  std::string whole{text};
  whole.push_back('\n');
  std::FILE* file = stream == Stream::out ? stdout : stderr;
  std::fwrite(whole.data(), 1, whole.size(), file);
  std::fflush(file);
}

Capture::Capture() {
  const std::lock_guard lock{console_mutex};
  previous_ = active_capture;
  active_capture = this;
}

Capture::~Capture() {
  const std::lock_guard lock{console_mutex};
  // Captures must end in the reverse order of their creation: ending an outer one first would drop
  // the inner one, whose own end would then restore a dangling pointer.
  active_capture = previous_;
}

std::vector<std::string> Capture::lines(Stream stream) const {
  const std::lock_guard lock{console_mutex};
  return stream == Stream::out ? out_ : err_;
}

}  // namespace quillon::console
