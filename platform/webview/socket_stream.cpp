/*
 * Carries an HTTP request's bytes between one connected socket and the HTTP layer. Each recv and
 * send comes after a wait that polls the socket together with the stop descriptor, so a timeout
 * and a stop both reach the caller as -1. Small reads are served from a buffer that lasts between
 * calls and is refilled only once it is drained; writes go straight out.
 */
#include "platform/webview/socket_stream.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>

namespace quillon::webview {

namespace {

// An address of another family leaves `port` as it was and makes `ip` empty, since `text` starts
// zeroed.
void ip_and_port(const sockaddr_storage& address, std::string& ip, int& port) {
  char text[INET6_ADDRSTRLEN] = {};
  if (address.ss_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
    inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
    port = ntohs(v4.sin_port);
  } else if (address.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
    inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
    port = ntohs(v6.sin6_port);
  }
  ip = text;
}

}  // namespace

bool wait_for_socket(int socket, short events, int stopping, std::chrono::milliseconds timeout) {
  pollfd waits[2] = {{socket, events, 0}, {stopping, POLLIN, 0}};
  int ready = 0;
  do {
    ready = ::poll(waits, 2, static_cast<int>(timeout.count()));
  } while (ready < 0 && errno == EINTR);
  // The stop wins when both are ready. Any bit in the socket's revents counts, because poll
  // reports hang-ups and errors unasked.
  return ready > 0 && waits[1].revents == 0 && waits[0].revents != 0;
}

SocketStream::SocketStream(int socket, int stopping, std::chrono::milliseconds read_timeout,
                           std::chrono::milliseconds write_timeout)
    : socket_(socket), stopping_(stopping), read_timeout_(read_timeout), write_timeout_(write_timeout) {}

bool SocketStream::is_readable() const {
  // Bytes already taken into the buffer are invisible to poll, so they are checked first;
  // otherwise a caller could wait out the timeout for data already here.
  return buffered_from_ < buffered_to_ || wait_for_socket(socket_, POLLIN, stopping_, read_timeout_);
}

bool SocketStream::is_writable() const { return wait_for_socket(socket_, POLLOUT, stopping_, write_timeout_); }

ssize_t SocketStream::read(char* ptr, size_t size) {
  if (buffered_from_ == buffered_to_) {
    if (!is_readable()) return -1;
    // A read as large as the buffer (a body's) goes straight to the caller.
    const bool direct = size >= buffer_.size();
    ssize_t got = 0;
    do {
      got = ::recv(socket_, direct ? ptr : buffer_.data(), direct ? size : buffer_.size(), 0);
    } while (got < 0 && errno == EINTR);
    // 0 means the peer closed its side. A direct read leaves both positions equal, so the buffer
    // still counts as empty.
    if (got <= 0 || direct) return got;
    buffered_from_ = 0;
    buffered_to_ = static_cast<std::size_t>(got);
  }
  // If recv brought 300 bytes and the caller asks for 1, one is copied and the next 299 such reads
  // need no system call.
  const std::size_t taken = std::min(size, buffered_to_ - buffered_from_);
  std::memcpy(ptr, buffer_.data() + buffered_from_, taken);
  buffered_from_ += taken;
  return static_cast<ssize_t>(taken);
}

ssize_t SocketStream::write(const char* ptr, size_t size) {
  if (!is_writable()) return -1;
  ssize_t sent = 0;
  do {
    // A page that went away must not end the process with SIGPIPE.
    sent = ::send(socket_, ptr, size, MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  // This may be less than `size`; the rest is the caller's to send.
  return sent;
}

void SocketStream::get_remote_ip_and_port(std::string& ip, int& port) const {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (::getpeername(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0) ip_and_port(address, ip, port);
}

void SocketStream::get_local_ip_and_port(std::string& ip, int& port) const {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0) ip_and_port(address, ip, port);
}

}  // namespace quillon::webview
