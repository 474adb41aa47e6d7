#pragma once
// One connection's socket as the HTTP layer reads and writes a request through it. Every wait for
// the socket also ends when `stopping` becomes readable (the server stops), so that a stop never
// waits out a read or a write timeout. Reads go through a buffer: the HTTP layer reads a request's
// lines a byte at a time.

#include <httplib.h>

#include <array>
#include <chrono>
#include <cstddef>

namespace quillon::webview {

class SocketStream final : public httplib::Stream {
 public:
  // `stopping` is a descriptor that becomes readable once and stays so; it outlives the stream.
  SocketStream(int socket, int stopping, std::chrono::milliseconds read_timeout,
               std::chrono::milliseconds write_timeout);

  bool is_readable() const override;
  bool is_writable() const override;
  ssize_t read(char* ptr, size_t size) override;
  ssize_t write(const char* ptr, size_t size) override;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  socket_t socket() const override { return socket_; }

 private:
  const int socket_;
  const int stopping_;
  const std::chrono::milliseconds read_timeout_;
  const std::chrono::milliseconds write_timeout_;
  std::array<char, 4096> buffer_{};
  std::size_t buffered_from_ = 0;
  std::size_t buffered_to_ = 0;
};

// Waits up to `timeout` until `socket` has `events` (POLLIN, POLLOUT) or `stopping` is readable;
// true only for the first. A hang-up or an error of the socket counts as its events, for the read
// or write that follows to find.
bool wait_for_socket(int socket, short events, int stopping, std::chrono::milliseconds timeout);

}  // namespace quillon::webview
