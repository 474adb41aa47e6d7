#pragma once
// Tells when the other end of a connection has closed it, at once, for connections that wait long
// with nothing to read: a page's event stream, whose page may go away at any time (a reload, a
// closed tab, a page the browser keeps for its back button) while the stream has nothing to write.
// One thread polls every socket watched.
//
// A socket must be forgotten before it is closed.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace quillon::webview {

class HangupWatch {
 public:
  HangupWatch();
  ~HangupWatch();
  HangupWatch(const HangupWatch&) = delete;
  HangupWatch& operator=(const HangupWatch&) = delete;

  // Calls `on_hangup` once, on the watch's thread, when the peer of `socket` closes it or the
  // connection fails; answers the watch's id, for forget().
  std::uint64_t watch(int socket, std::function<void()> on_hangup);
  // The watch of `id` calls its function no more (unless that call has begun already).
  void forget(std::uint64_t id);

  std::size_t watched() const;

 private:
  struct Watched {
    int socket;
    std::function<void()> on_hangup;
  };

  void run();
  void wake() const;

  mutable std::mutex mutex_;
  std::map<std::uint64_t, Watched> watched_;
  std::uint64_t last_id_ = 0;
  bool ending_ = false;
  int wake_fd_ = -1;
  std::thread thread_;
};

}  // namespace quillon::webview
