#pragma once
// The threads that serve the loopback server's connections. A connection holds its thread for as
// long as it is open: an event stream for as long as its page is, an idle keep-alive connection
// until it times out. A fixed number of threads would let open streams take them all, and every
// call would then wait; so `steady` threads are kept, and when every thread is busy a new
// connection gets a thread of its own, which ends once it has had no connection for `linger` while
// the threads still outnumber the kept ones: after a burst, `steady` threads stay.
// Past `largest` threads, connections wait in the queue.

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

namespace quillon::webview {

class ConnectionWorkers : public httplib::TaskQueue {
 public:
  ConnectionWorkers(std::size_t steady, std::size_t largest, std::chrono::nanoseconds linger);
  ~ConnectionWorkers() override;
  ConnectionWorkers(const ConnectionWorkers&) = delete;
  ConnectionWorkers& operator=(const ConnectionWorkers&) = delete;

  void enqueue(std::function<void()> job) override;
  // Runs what is queued, then joins every thread.
  void shutdown() override;

  std::size_t thread_count() const;
  // Threads beyond the kept ones that wait for a connection until their linger is over.
  std::size_t lingering() const;

 private:
  using Threads = std::list<std::thread>;
  void start_thread();  // with mutex_ held
  void work(Threads::iterator self);
  void join_ended();

  const std::size_t steady_;
  const std::size_t largest_;
  const std::chrono::nanoseconds linger_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> jobs_;
  Threads threads_;
  // Threads that left their loop, joined by the next enqueue or by shutdown().
  Threads ended_;
  std::size_t idle_ = 0;
  std::size_t lingering_ = 0;
  bool stopping_ = false;
};

}  // namespace quillon::webview
