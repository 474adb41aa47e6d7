/*
 * Runs each connection's request loop on the thread that took it, and lets one eventfd, shared by
 * all connections, cut their waits short. The socket is published per thread while its requests
 * are handled, and is shut down and closed here once the loop ends.
 */
#include "platform/webview/connection_server.h"

#include "platform/webview/socket_stream.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

namespace quillon::webview {

namespace {

thread_local int serving_socket = -1;

std::chrono::milliseconds milliseconds_of(time_t seconds, time_t microseconds) {
  return std::chrono::seconds(seconds) + std::chrono::duration_cast<std::chrono::milliseconds>(
                                             std::chrono::microseconds(microseconds));
}

}  // namespace

ConnectionServer::ConnectionServer() : stopping_fd_(::eventfd(0, EFD_CLOEXEC)) {}

ConnectionServer::~ConnectionServer() { ::close(stopping_fd_); }

void ConnectionServer::stop_connections() {
  // An eventfd stays readable until its counter is read, so a single write can reach every
  // connection that polls it.
  const std::uint64_t one = 1;
  (void)!::write(stopping_fd_, &one, sizeof one);
}

int ConnectionServer::this_connection() { return serving_socket; }

bool ConnectionServer::process_and_close_socket(socket_t socket) {
  SocketStream stream(socket, stopping_fd_, milliseconds_of(read_timeout_sec_, read_timeout_usec_),
                      milliseconds_of(write_timeout_sec_, write_timeout_usec_));
  const auto keep_alive = std::chrono::seconds(keep_alive_timeout_sec_);
  serving_socket = socket;
  bool served = false;
  // As the HTTP layer does: up to its number of requests a connection, each awaited for its
  // keep-alive, the last one answered with "Connection: close".
  for (std::size_t left = keep_alive_max_count_; left > 0 && svr_sock_ != INVALID_SOCKET; --left) {
    // Waits before the first request too, so a connection that sends nothing ends here with
    // `served` still false.
    if (!wait_for_socket(socket, POLLIN, stopping_fd_, keep_alive)) break;
    bool connection_closed = false;
    served = process_request(stream, left == 1, connection_closed, nullptr);
    if (!served || connection_closed) break;
  }
  // Cleared before the close, since the system may give the same descriptor number to a new
  // connection.
  serving_socket = -1;
  ::shutdown(socket, SHUT_RDWR);
  ::close(socket);
  return served;
}

}  // namespace quillon::webview
