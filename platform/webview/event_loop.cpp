/*
 * Blocks run() on a flag under a mutex, so an earlier quit() still ends it at once.
 */
#include "platform/webview/event_loop.h"

namespace quillon::webview {

void PlainEventLoop::run() {
  std::unique_lock lock(mutex_);
  quit_asked_.wait(lock, [this] { return quitting_; });
}

void PlainEventLoop::quit() {
  {
    std::lock_guard lock(mutex_);
    quitting_ = true;
  }
  quit_asked_.notify_all();
}

}  // namespace quillon::webview
