/*
 * One background thread sleeps in poll() on the watched sockets plus an eventfd, and runs a
 * socket's callback once its peer hangs up. Adding or forgetting a watch changes the map under the
 * mutex, then writes the eventfd so that the thread rebuilds its poll set. Ids, unlike socket
 * numbers, are not reused.
 */
#include "platform/webview/hangup_watch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

namespace quillon::webview {

// thread_ is declared last, so run() finds the other members initialised.
HangupWatch::HangupWatch() : wake_fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), thread_([this] { run(); }) {}

HangupWatch::~HangupWatch() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  wake();
  thread_.join();
  ::close(wake_fd_);
}

std::uint64_t HangupWatch::watch(int socket, std::function<void()> on_hangup) {
  std::uint64_t id = 0;
  {
    std::lock_guard lock(mutex_);
    id = ++last_id_;
    watched_.emplace(id, Watched{socket, std::move(on_hangup)});
  }
  wake();
  return id;
}

void HangupWatch::forget(std::uint64_t id) {
  {
    std::lock_guard lock(mutex_);
    if (watched_.erase(id) == 0) return;
  }
  wake();
}

std::size_t HangupWatch::watched() const {
  std::lock_guard lock(mutex_);
  return watched_.size();
}

void HangupWatch::wake() const {
  const std::uint64_t one = 1;
  (void)!::write(wake_fd_, &one, sizeof one);
}

void HangupWatch::run() {
  std::vector<pollfd> polled;
  // Parallel to `polled`: slot 0 is the eventfd, and watch ids start at 1.
  std::vector<std::uint64_t> ids;
  for (;;) {
    polled.assign(1, pollfd{wake_fd_, POLLIN, 0});
    ids.assign(1, 0);
    {
      std::lock_guard lock(mutex_);
      if (ending_) return;
      for (const auto& [id, watched] : watched_) {
        // Only the peer's close: a request it might send after its stream is not read here.
        polled.push_back({watched.socket, POLLRDHUP, 0});
        ids.push_back(id);
      }
    }
    if (::poll(polled.data(), polled.size(), -1) < 0 && errno != EINTR) return;
    // Reading resets the eventfd's counter; left unread, it would make each later poll() return at
    // once.
    std::uint64_t woken = 0;
    (void)!::read(wake_fd_, &woken, sizeof woken);
    std::vector<std::function<void()>> hung_up;
    {
      std::lock_guard lock(mutex_);
      for (std::size_t i = 1; i < polled.size(); ++i) {
        if (polled[i].revents == 0) continue;
        // Forgotten meanwhile: the socket may be another one by now.
        const auto found = watched_.find(ids[i]);
        if (found == watched_.end()) continue;
        hung_up.push_back(std::move(found->second.on_hangup));
        watched_.erase(found);
      }
    }
    // Called without the mutex, so a callback may itself call watch() or forget().
    for (const auto& call : hung_up) call();
  }
}

}  // namespace quillon::webview
